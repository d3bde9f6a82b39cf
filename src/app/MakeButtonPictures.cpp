// Build tool: writes the Chinese tool-button pictures into a folder
// (the delivered Mui/2052 of the program folder).
#include "app/ToolGlyphs.h"

#include <QDir>
#include <QGuiApplication>

#include <cstdio>

int main(int argc, char* argv[])
{
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: make-button-pictures <folder>\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(folder);
    for (const ToolGlyphs::ChineseGlyph& glyph : ToolGlyphs::chineseGlyphs()) {
        const QImage picture = ToolGlyphs::buttonPicture(glyph.button, 1);
        if (!picture.save(QDir(folder).filePath(glyph.file), "PNG")) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(glyph.file));
            return 1;
        }
    }
    return 0;
}
