#include "imbrel/ImageUtil.h"

#include "imbrel/Imbrel.h"
#include "imbrel/ImbrelLog.h"
#include "platform/ClientDataSet.h"
#include "platform/Exception.h"
#include "platform/HttpClient.h"
#include "platform/PortalConfig.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QSaveFile>
#include <QUrl>

namespace {

constexpr int JpegQuality = 90;

QByteArray encodeJpeg(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // JPEG has no alpha: flatten onto white first.
    QImage flat(image.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    {
        QPainter painter(&flat);
        painter.drawImage(0, 0, image);
    }
    if (!flat.save(&buffer, "JPEG", JpegQuality))
        throw Exception(QStringLiteral("The picture cannot be compressed to JPEG"));
    return bytes;
}

// Decodes in the one format only: the reader would otherwise go by content
// and take, say, a GIF for the JPEG asked for.
bool decodeAs(const QByteArray& bytes, const char* format, QImage* image, bool smallIsEnough = false)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    reader.setAutoDetectImageFormat(false);
    reader.setDecideFormatFromContent(false);
    if (smallIsEnough) {
        // The whole stream is still read; a JPEG decoder then skips most of
        // the arithmetic at an eighth of the size.
        const QSize size = reader.size();
        if (size.isValid())
            reader.setScaledSize(QSize(qMax(1, size.width() / 8), qMax(1, size.height() / 8)));
    }
    return reader.read(image) && !image->isNull();
}

QString withSlash(QString folder)
{
    folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

// An answer that is not a picture (an error page sent with 200, say): it is
// not cached and not retried now; the next set asks for it again.
class NotAPicture : public Exception
{
public:
    using Exception::Exception;
};

// True when the bytes decode as a picture of one of the formats the cache holds.
bool decodesAsPicture(const QByteArray& bytes)
{
    QImage image;
    for (const char* format : {"jpeg", "png", "bmp", "gif"}) {
        if (decodeAs(bytes, format, &image, true))
            return true;
    }
    return false;
}

// One download attempt: the whole answer into a temporary file that replaces
// the target only when complete and decoded, so neither a broken transfer nor
// an answer that is no picture ever sits under the cached name. On the first
// attempt the answer's status is also the address check: false, nothing
// written, when the portal gave no status or one other than 200 or 302.
bool fetchInto(const QString& address, const QString& folder, const QString& target, const SaveImageLimits& limits,
               bool firstAttempt)
{
    HttpRequestOptions options;
    options.timeoutMs = limits.timeoutMs;
    options.cancel = limits.cancel;
    options.maxBodyBytes = limits.maxBytes;
    const HttpResponse response = HttpClient::get(QUrl(address), options);
    // status 0: no status line arrived. One that did and then broke off is a
    // failed transfer, which the caller tries again.
    if (firstAttempt && response.status != 200 && response.status != 302)
        return false;
    // Past the size cap the client gives up on the answer: no picture, and no
    // point in fetching the same bytes again at once.
    if (response.tooLarge)
        throw NotAPicture(response.errorText);
    if (!response.ok())
        throw Exception(response.errorText.isEmpty() ? QStringLiteral("No picture from %1").arg(address)
                                                     : response.errorText);
    const QByteArray length = response.header("Content-Length");
    if (!length.isEmpty() && length.toLongLong() != response.body.size())
        throw Exception(QStringLiteral("The picture from %1 arrived incomplete (%2 of %3 bytes)")
                            .arg(address, QString::number(response.body.size()), QString::fromLatin1(length)));
    if (!decodesAsPicture(response.body))
        throw NotAPicture(QStringLiteral("The answer from %1 is not a picture").arg(address));
    // A download given up while its answer arrived leaves the cache as it was.
    if (limits.cancel && limits.cancel->load())
        throw Exception(QStringLiteral("Cancelled"));
    QDir().mkpath(folder);
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly))
        throw Exception(QStringLiteral("Cannot write %1: %2").arg(target, file.errorString()));
    if (file.write(response.body) != response.body.size() || !file.commit())
        throw Exception(QStringLiteral("Cannot write %1: %2").arg(target, file.errorString()));
    return true;
}

// Writes the exit mark on every way out of SaveImage, errors included.
class ExitMark
{
public:
    explicit ExitMark(const QString& name) : m_name(name) {}
    ~ExitMark() { ImbrelLog::message(QStringLiteral("Exit Imbrel.dll::SaveImage FileName:") + m_name); }
    Q_DISABLE_COPY_MOVE(ExitMark)

private:
    const QString& m_name;
};

} // namespace

bool SaveImage(const QString& Url, const QString& SavePath, const QString& FieldName)
{
    return SaveImage(Url, SavePath, FieldName, SaveImageLimits{});
}

bool SaveImage(const QString& Url, const QString& SavePath, const QString& FieldName, const SaveImageLimits& limits)
{
    // The file takes the extension of the address, whatever FieldName carried.
    QString name = FieldName;
    const int nameStart = qMax(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\'))) + 1;
    const int nameDot = name.lastIndexOf(QLatin1Char('.'));
    if (nameDot >= nameStart)
        name.truncate(nameDot);
    const ExitMark exitMark(name);

    const QString lastComponent = Url.mid(Url.lastIndexOf(QLatin1Char('/')) + 1);
    const int urlDot = lastComponent.lastIndexOf(QLatin1Char('.'));
    const QString ext = urlDot >= 0 ? lastComponent.mid(urlDot) : QString();

    // Names come from the portal: nothing may be written outside SavePath.
    if (name.isEmpty() || !ImageUtil::IsPlainFileName(name + ext) || !ImageUtil::IsPortalRelativePath(Url)) {
        ImbrelLog::error(QStringLiteral("SaveImage refused Url:%1 FileName:%2").arg(Url, FieldName));
        return false;
    }
    const QString folder = withSlash(SavePath);
    const QString target = folder + name + ext;
    if (QFileInfo::exists(target))
        return false;

    // The first GET's own status is the address check (200 or 302, as
    // CheckUrl's): one round trip to the portal instead of two.
    const QString address = PortalConfig::baseUrl() + Url;
    for (int attempt = 1;; ++attempt) {
        try {
            return fetchInto(address, folder, target, limits, attempt == 1);
        } catch (const NotAPicture& e) {
            ImbrelLog::error(e.message());
            return false;
        } catch (const Exception&) {
            if (attempt == 6 || (limits.cancel && limits.cancel->load()))
                throw;
            ImbrelLog::message(QStringLiteral("Oskelt") + QString::number(attempt));
        }
    }
}

namespace ImageUtil {

bool CheckUrl(const QString& url, int timeoutMs, const std::atomic_bool* cancel)
{
    QString address = url;
    const QString lower = address.toLower();
    if (!lower.startsWith(QLatin1String("http://")) && !lower.startsWith(QLatin1String("https://")))
        address.prepend(QLatin1String("http://"));
    HttpRequestOptions options;
    options.timeoutMs = timeoutMs;
    options.cancel = cancel;
    options.bypassCache = true;
    const HttpResponse response = HttpClient::head(QUrl(address), options);
    return response.transportOk && (response.status == 200 || response.status == 302);
}

QString BigPicToSmall(const QString& PicPath)
{
    QString result = PicPath;
    const int dot = result.lastIndexOf(QLatin1Char('.'));
    if (dot > 0 && result.at(dot - 1) == QLatin1Char('B'))
        result[dot - 1] = QLatin1Char('S');
    return result;
}

QString GetFileName(const QString& Url)
{
    return Url.mid(Url.lastIndexOf(QLatin1Char('/')) + 1);
}

std::optional<JpegPicture> ChangeToJpg(const QString& FilePath)
{
    if (QFileInfo(FilePath).suffix().isEmpty())
        return std::nullopt;
    QFile file(FilePath);
    if (!file.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Cannot open %1: %2").arg(FilePath, file.errorString()));
    const QByteArray bytes = file.readAll();
    QImage image;
    // A JPEG file is taken as it is once it decodes (at an eighth of its size,
    // which still reads the whole stream); only the other formats are compressed.
    if (decodeAs(bytes, "jpeg", &image, true))
        return JpegPicture{bytes};
    for (const char* format : {"bmp", "gif"}) {
        if (decodeAs(bytes, format, &image))
            return JpegPicture{encodeJpeg(image)};
    }
    throw Exception(QStringLiteral("%1 is not a JPEG, bitmap or GIF picture").arg(FilePath));
}

void SavePicture(const JpegPicture* APicture, QByteArray& AValue)
{
    AValue = IsPictureEmpty(APicture) ? QByteArray() : APicture->data;
}

bool IsPictureEmpty(const JpegPicture* APicture)
{
    return !APicture || APicture->isEmpty();
}

void SetDstAllFieldCanEdit(ClientDataSet& dstNm, const QString& Field)
{
    const QString column = Field + QStringLiteral("_Pic");
    if (dstNm.fieldIndex(column) >= 0)
        return;
    dstNm.disableControls();
    try {
        const DataPacket copy = dstNm.data();
        DataPacket rebuilt;
        for (const FieldDef& field : copy.fields)
            rebuilt.fields.append(FieldDef{field.name, field.type, field.size});
        rebuilt.fields.append(FieldDef{column, FieldType::Graphic, 0});
        rebuilt.records.reserve(copy.records.size());
        for (const DataRecord& record : copy.records) {
            DataRecord row;
            row.values = record.values;
            row.values.resize(rebuilt.fields.size());
            rebuilt.records.append(row);
        }
        dstNm.close();
        dstNm.setData(rebuilt);
        dstNm.mergeChangeLog();
    } catch (...) {
        dstNm.enableControls();
        throw;
    }
    dstNm.enableControls();
}

bool IsPlainFileName(const QString& name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') || c.unicode() < 0x20)
            return false;
    }
    return true;
}

bool IsPortalRelativePath(const QString& path)
{
    if (path.startsWith(QLatin1Char('/')) || path.contains(QLatin1Char('\\')) || path.contains(QLatin1Char(':')))
        return false;
    const QStringList components = path.split(QLatin1Char('/'));
    for (const QString& component : components) {
        if (component == QLatin1String(".."))
            return false;
    }
    for (const QChar c : path) {
        if (c.unicode() < 0x20)
            return false;
    }
    return true;
}

JpegPicture BuiltInNoPhoto()
{
    static const JpegPicture picture = [] {
        // A grey card with a crossed-out camera: no text, so no fonts needed.
        QImage image(160, 120, QImage::Format_RGB32);
        image.fill(QColor(0xee, 0xee, 0xee));
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor(0x99, 0x99, 0x99), 4));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(45, 40, 70, 48), 8, 8);
        painter.drawRect(QRectF(62, 32, 22, 8));
        painter.drawEllipse(QPointF(80, 64), 14, 14);
        painter.setPen(QPen(QColor(0xcc, 0x44, 0x44), 5, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(40, 100), QPointF(120, 24));
        painter.end();
        return JpegPicture{encodeJpeg(image)};
    }();
    return picture;
}

} // namespace ImageUtil
