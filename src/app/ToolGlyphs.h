#pragma once

#include <QImage>
#include <QString>
#include <QVector>

// The pictures of the main window's tool buttons and its logo, drawn by the
// program: a small pictogram beside the button's caption. The English set is
// built in; the Chinese set is delivered as PNG files in Mui/2052 (written
// at build time from the same drawings) and loaded at start in Chinese.
namespace ToolGlyphs {

inline constexpr int ButtonWidth = 92;        // English pictures
inline constexpr int ChineseButtonWidth = 78; // nine Chinese buttons share the bar with the logo
inline constexpr int ButtonHeight = 38;

struct ChineseGlyph
{
    QString file;   // file name in Mui/2052
    QString button; // object name of the tool button
};

// The Chinese button pictures, in loading order.
const QVector<ChineseGlyph>& chineseGlyphs();

// The picture of a tool button, captioned in English (0) or Chinese (1).
QImage buttonPicture(const QString& button, int languageIndex);
QString buttonCaption(const QString& button, int languageIndex);

QImage logoPicture(); // 149 x 35, transparent

} // namespace ToolGlyphs
