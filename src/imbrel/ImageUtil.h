#pragma once

#include "imbrel/ImbrelExport.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <optional>

class ClientDataSet;

// A picture as the picture columns hold it: JPEG bytes. Empty = no picture.
struct JpegPicture
{
    QByteArray data;

    bool isEmpty() const { return data.isEmpty(); }
};

// The image functions of the picture-set library (SaveImage itself is in
// Imbrel.h). None keeps shared state; any thread may call them on its own
// objects.
namespace ImageUtil {

// True when the portal answers the address with 200 or 302 (a fresh answer,
// never from a cache). "http://" is put in front of an address without a
// scheme. Any failure gives false.
IMBREL_EXPORT bool CheckUrl(const QString& url, int timeoutMs = 30000, const std::atomic_bool* cancel = nullptr);

// The small picture's reference: an upper-case 'B' just before the last dot
// becomes 'S' ("a/p12B.jpg" -> "a/p12S.jpg"); anything else is returned unchanged.
IMBREL_EXPORT QString BigPicToSmall(const QString& PicPath);

// The part after the last '/' (backslashes are not separators); empty for
// an empty text or one that ends in '/'.
IMBREL_EXPORT QString GetFileName(const QString& Url);

// Decodes a JPEG, bitmap or GIF file into a JPEG picture. A JPEG file keeps
// its own bytes; the others are compressed to JPEG. No extension: none.
// Raises Exception when the file is missing or none of the three formats.
IMBREL_EXPORT std::optional<JpegPicture> ChangeToJpg(const QString& FilePath);

// The picture's bytes; empty for an absent or empty picture.
IMBREL_EXPORT void SavePicture(const JpegPicture* APicture, QByteArray& AValue);
IMBREL_EXPORT bool IsPictureEmpty(const JpegPicture* APicture);

// Adds the graphic field Field + "_Pic" after the fields of dstNm, keeping
// every record (rebuilt records count as unchanged). Nothing when it exists.
IMBREL_EXPORT void SetDstAllFieldCanEdit(ClientDataSet& dstNm, const QString& Field);

// A name that stays inside the folder it is joined to: not empty, no '/',
// '\\' or ':', not "." or "..", no control characters.
IMBREL_EXPORT bool IsPlainFileName(const QString& name);

// A picture reference relative to the portal's web root: no ".." component,
// no backslash, no scheme or drive, not starting with '/'.
IMBREL_EXPORT bool IsPortalRelativePath(const QString& path);

// The program's own no-photo picture, drawn in code: what a picture column
// gets when not even the "Nophoto.jpg" of its folder can be read.
IMBREL_EXPORT JpegPicture BuiltInNoPhoto();

} // namespace ImageUtil
