// Build tool: draws the program's icon (a polished stone slab with veins and
// the letter V) as PNG files of the given sizes, for the desktop's icon theme:
//   make-program-icon <folder> <size>...   writes <folder>/<size>/varnelle.png
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>

namespace {
QImage drawIcon(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 256.0, size / 256.0);

    QPainterPath slab;
    slab.addRoundedRect(QRectF(16, 16, 224, 224), 36, 36);
    QLinearGradient granite(0, 16, 256, 240);
    granite.setColorAt(0.0, QColor(0x5b, 0x66, 0x70));
    granite.setColorAt(1.0, QColor(0x2c, 0x33, 0x3a));
    p.fillPath(slab, granite);

    // Veins of the stone.
    p.setClipPath(slab);
    p.setPen(QPen(QColor(255, 255, 255, 70), 5, Qt::SolidLine, Qt::RoundCap));
    QPainterPath vein(QPointF(10, 70));
    vein.cubicTo(80, 40, 120, 120, 250, 60);
    p.drawPath(vein);
    QPainterPath vein2(QPointF(0, 200));
    vein2.cubicTo(90, 170, 160, 230, 256, 180);
    p.drawPath(vein2);
    p.setClipping(false);

    // The letter V, cut into the slab.
    QPainterPath letter;
    letter.moveTo(70, 72);
    letter.lineTo(128, 190);
    letter.lineTo(186, 72);
    p.setPen(QPen(QColor(0xf2, 0xe6, 0xc9), 26, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(letter);
    return image;
}
} // namespace

int main(int argc, char* argv[])
{
    QGuiApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: make-program-icon <folder> <size>...\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    for (int i = 2; i < argc; ++i) {
        const int size = QString::fromLatin1(argv[i]).toInt();
        if (size < 16 || size > 1024) {
            std::fprintf(stderr, "bad size %s\n", argv[i]);
            return 2;
        }
        const QString sizeFolder = folder.filePath(QString::number(size));
        QDir().mkpath(sizeFolder);
        if (!drawIcon(size).save(sizeFolder + QStringLiteral("/varnelle.png"), "PNG")) {
            std::fprintf(stderr, "cannot write the %d px icon\n", size);
            return 1;
        }
    }
    return 0;
}
