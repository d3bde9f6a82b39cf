/*
 * Draws the demo's images in code: stone textures, small country flags and a placeholder for
 * missing photos, plus a JPEG writer. stoneTexture seeds one DemoRandom and takes draws from it in
 * a fixed order: the palette jitter, then the 4096 noise lattice values, then whatever the
 * category's routine draws. Reordering any of these steps changes every picture made from that
 * seed. The grain, vein and layer routines write every pixel through scan lines, using the shared
 * value noise to warp and shade. flag paints a fixed design for a set of named countries and a
 * seeded pattern of stripes and an emblem for the rest.
 */
#include "PictureMaker.h"

#include "DemoRandom.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QImageWriter>
#include <QPainter>
#include <QPainterPath>
#include <QSaveFile>

#include <cmath>

namespace PictureMaker {

namespace {

constexpr double kPi = 3.14159265358979323846;

struct Palette
{
    QColor base, second, accent;
};

// An unknown colour name falls back to the Grey palette. Each of the three colours is then shifted
// slightly, taking three draws per colour.
Palette paletteOf(const QString& colour, DemoRandom& random)
{
    static const QHash<QString, Palette> palettes{
        {"Black", {{28, 28, 31}, {58, 58, 64}, {205, 205, 210}}},
        {"White", {{236, 234, 229}, {212, 210, 206}, {135, 137, 142}}},
        {"Grey", {{152, 152, 155}, {104, 104, 110}, {222, 222, 222}}},
        {"Beige", {{226, 209, 176}, {201, 181, 146}, {160, 128, 92}}},
        {"Brown", {{112, 77, 52}, {70, 45, 30}, {196, 158, 118}}},
        {"Red", {{162, 62, 52}, {108, 36, 31}, {214, 146, 124}}},
        {"Pink", {{216, 168, 158}, {186, 132, 122}, {118, 110, 112}}},
        {"Green", {{42, 92, 62}, {20, 52, 36}, {156, 196, 166}}},
        {"Blue", {{52, 72, 112}, {28, 38, 70}, {146, 176, 214}}},
        {"Yellow", {{222, 188, 104}, {182, 142, 72}, {118, 98, 70}}},
        {"Gold", {{202, 162, 84}, {150, 110, 52}, {86, 68, 50}}},
        {"Multicolor", {{172, 122, 92}, {88, 80, 92}, {224, 204, 172}}},
    };
    Palette p = palettes.value(colour, palettes.value(QStringLiteral("Grey")));
    auto jitter = [&random](QColor& c) {
        // d, between -12 and 12, shifts all channels together, so the colour stays near its hue.
        // Green and blue each get an extra -3 to 3, and every channel is clamped to 0..255.
        const int d = random.below(25) - 12;
        c.setRgb(qBound(0, c.red() + d, 255), qBound(0, c.green() + d + random.below(7) - 3, 255),
                 qBound(0, c.blue() + d + random.below(7) - 3, 255));
    };
    jitter(p.base);
    jitter(p.second);
    jitter(p.accent);
    return p;
}

// Smooth value noise over a wrapping lattice, summed over octaves.
class Noise
{
public:
    // Fills the 64×64 lattice with 4096 draws, which advances the caller's generator by that much.
    explicit Noise(DemoRandom& random)
    {
        for (float& v : m_lattice)
            v = float(random.unit());
    }

    float at(float x, float y) const
    {
        // Blends the four surrounding lattice values with smoothstep weights 3t²−2t³, so the
        // surface has no creases at cell edges. Example: at(1.5, 0) gives sx = 0.5 and lands
        // halfway between cell(1,0) and cell(2,0).
        const int xi = int(std::floor(x)), yi = int(std::floor(y));
        const float fx = x - float(xi), fy = y - float(yi);
        const float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
        const float a = cell(xi, yi), b = cell(xi + 1, yi), c = cell(xi, yi + 1), d = cell(xi + 1, yi + 1);
        return (a + (b - a) * sx) * (1 - sy) + (c + (d - c) * sx) * sy;
    }

    float fbm(float x, float y, int octaves) const
    {
        // Each octave multiplies the frequency by 2.03 and halves the weight. Dividing by the sum
        // of the weights keeps the result in [0, 1): for 3 octaves, 0.5 + 0.25 + 0.125 = 0.875.
        float sum = 0, amplitude = 0.5f, total = 0;
        for (int i = 0; i < octaves; ++i) {
            sum += at(x, y) * amplitude;
            total += amplitude;
            x *= 2.03f;
            y *= 2.03f;
            amplitude *= 0.5f;
        }
        return sum / total;
    }

private:
    static constexpr int kSize = 64;
    // Masking with kSize−1 works because kSize is a power of two. It wraps negative coordinates as
    // well, so the noise repeats every 64 units.
    float cell(int x, int y) const { return m_lattice[(y & (kSize - 1)) * kSize + (x & (kSize - 1))]; }
    float m_lattice[kSize * kSize];
};

QRgb mix(const QColor& a, const QColor& b, float t)
{
    // t is clamped, so callers may pass values outside 0..1; channels are truncated, not rounded.
    t = qBound(0.0f, t, 1.0f);
    return qRgb(int(a.red() + (b.red() - a.red()) * t), int(a.green() + (b.green() - a.green()) * t),
                int(a.blue() + (b.blue() - a.blue()) * t));
}

QRgb shade(QRgb c, float factor)
{
    // Scales each channel and clamps it, so a factor above 1 brightens without overflowing.
    return qRgb(qBound(0, int(qRed(c) * factor), 255), qBound(0, int(qGreen(c) * factor), 255),
                qBound(0, int(qBlue(c) * factor), 255));
}

quint32 hash(int x, int y, quint32 seed)
{
    // Mixes the cell coordinates and the seed into a value that is the same for every pixel of one
    // cell and differs between cells and seeds.
    quint32 h = quint32(x) * 0x8da6b343u ^ quint32(y) * 0xd8163841u ^ seed * 0xcb1ab31fu;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    return h ^ (h >> 15);
}

// Crystals of a few minerals: granite, basalt, blue stone.
void drawGrains(QImage& image, const Palette& p, DemoRandom& random, const Noise& noise, float grain)
{
    const quint32 seed = quint32(random.next());
    const float flecks = float(random.between(0.02, 0.12));
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // Each pixel's position is pushed by noise, up to three grain sizes, before it is
            // divided into cells grain pixels wide. This gives the crystals ragged edges instead
            // of a square grid.
            const float wx = x + noise.at(x / 40.0f, y / 40.0f) * grain * 3;
            const float wy = y + noise.at(x / 40.0f + 17, y / 40.0f + 5) * grain * 3;
            const float v = float(hash(int(wx / grain), int(wy / grain), seed) & 0xffff) / 65535.0f;
            // Example with flecks = 0.1: a hashed value below 0.55 gives the base colour, 0.55 up
            // to 0.9 the second colour, and the top 10% the accent.
            QRgb c = v < 0.55f ? p.base.rgb() : v < 1.0f - flecks ? p.second.rgb() : p.accent.rgb();
            // Large-scale noise varies the brightness between 0.9 and 1.1 across the slab.
            const float light = 0.9f + 0.2f * noise.fbm(x / 90.0f, y / 90.0f, 3);
            line[x] = shade(c, light);
        }
    }
}

// Veins crossing the slab: marble, onyx, quartzite, soapstone.
void drawVeins(QImage& image, const Palette& p, DemoRandom& random, const Noise& noise, float strength, bool bands)
{
    // The veins run at a random angle within ±0.9 radians and repeat every 40 to 110 pixels, bent
    // by noise scaled by strength.
    const float angle = float(random.between(-0.9, 0.9));
    const float ca = std::cos(angle), sa = std::sin(angle);
    const float period = float(random.between(40, 110));
    const float turbulence = float(random.between(5, 10)) * strength;
    const float sharpness = bands ? 2.0f : float(random.between(10, 24));
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const float t = noise.fbm(x / 110.0f, y / 110.0f, 4);
            const float along = (x * ca + y * sa) / period + t * turbulence;
            // 1−|sin| reaches 1 only where the sine crosses zero, and raising it to a high power
            // narrows those peaks into thin lines. The sharpness of 2 used for bands leaves broad,
            // soft stripes instead.
            const float vein = std::pow(1.0f - std::fabs(std::sin(along)), sharpness);
            // The background blends the base and second colours by noise. Values shifted below 0
            // or above 1 are clamped by mix, which leaves flat patches of each colour.
            const QRgb ground = mix(p.base, p.second, noise.fbm(x / 60.0f + 9, y / 60.0f + 3, 3) * 1.2f - 0.25f);
            // Bands blend toward at most 60% accent, veins toward at most 85%.
            line[x] = mix(QColor(ground), p.accent, vein * (bands ? 0.6f : 0.85f));
        }
    }
}

// Horizontal layers: travertine, sandstone, slate, limestone.
void drawLayers(QImage& image, const Palette& p, DemoRandom& random, const Noise& noise, float stretch, int holes)
{
    const float period = float(random.between(8, 22));
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // stretch divides the horizontal noise frequency, so a larger value makes the layers
            // wander over longer distances; slate, with 4, gets the flattest layers.
            const float t = noise.fbm(x / (50.0f * stretch), y / 30.0f, 4);
            const float layer = 0.5f + 0.5f * std::sin(y / period + t * 6);
            QRgb c = mix(p.base, p.second, layer * 0.8f);
            // Crests of the layer wave above 0.93 are tinted toward the accent colour.
            if (layer > 0.93f)
                c = mix(QColor(c), p.accent, 0.35f);
            // Noise at one third of a pixel's scale gives a fine, grainy brightness between 0.92
            // and 1.08.
            line[x] = shade(c, 0.92f + 0.16f * noise.at(x / 3.0f, y / 3.0f));
        }
    }
    // The holes are painted over the finished pixels, so this painter starts only after the
    // scan-line loop; travertine asks for 70 holes and limestone for 25.
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < holes; ++i) {
        // Each hole is a flat ellipse 4 to 18 pixels wide and 0.2 to 0.45 times as tall, in a
        // darkened second colour, and may extend past the image edge.
        const double w = random.between(4, 18), h = w * random.between(0.2, 0.45);
        painter.setBrush(QColor(p.second).darker(130 + random.below(30)));
        painter.drawEllipse(QRectF(random.between(0, image.width()), random.between(0, image.height()), w, h));
    }
}

void drawStar(QPainter& painter, QPointF centre, double radius)
{
    QPainterPath star;
    // Ten points alternate between the full radius and 0.4 of it, starting straight up and
    // stepping 36 degrees, which gives a five-pointed star. It is painted with whatever brush and
    // pen the painter holds.
    for (int i = 0; i < 10; ++i) {
        const double r = i % 2 == 0 ? radius : radius * 0.4;
        const double a = -kPi / 2 + i * kPi / 5;
        const QPointF point(centre.x() + r * std::cos(a), centre.y() + r * std::sin(a));
        if (i == 0)
            star.moveTo(point);
        else
            star.lineTo(point);
    }
    star.closeSubpath();
    painter.drawPath(star);
}

void stripes(QPainter& painter, const QSize& size, const QVector<QColor>& colours, bool vertical)
{
    const int n = int(colours.size());
    for (int i = 0; i < n; ++i) {
        // Each band is one pixel longer than its share so that fractional edges leave no seam
        // between neighbours. Three vertical bands on a 60-pixel width start at 0, 20 and 40, each
        // 21 wide.
        if (vertical)
            painter.fillRect(QRectF(size.width() * i / double(n), 0, size.width() / double(n) + 1, size.height()),
                             colours[i]);
        else
            painter.fillRect(QRectF(0, size.height() * i / double(n), size.width(), size.height() / double(n) + 1),
                             colours[i]);
    }
}

void nordicCross(QPainter& painter, const QSize& size, QColor field, QColor outer, QColor inner)
{
    painter.fillRect(QRect(QPoint(0, 0), size), field);
    const double h = size.height(), w = size.width();
    // The vertical arm starts at 28% of the width and the horizontal arm is centred; both are a
    // quarter of the height thick.
    painter.fillRect(QRectF(w * 0.28, 0, h * 0.25, h), outer);
    painter.fillRect(QRectF(0, h * 0.375, w, h * 0.25), outer);
    // An invalid QColor means no inner cross. When one is drawn, its arms sit centred within the
    // outer ones.
    if (inner.isValid()) {
        painter.fillRect(QRectF(w * 0.28 + h * 0.06, 0, h * 0.13, h), inner);
        painter.fillRect(QRectF(0, h * 0.435, w, h * 0.13), inner);
    }
}

} // namespace

QImage stoneTexture(const QString& categoryName, const QString& colourName, quint64 seed, int width, int height)
{
    DemoRandom random(seed);
    const Palette p = paletteOf(colourName, random);
    // Built after the palette, so its lattice always comes from the same point in the stream.
    const Noise noise(random);
    QImage image(width, height, QImage::Format_RGB32);
    // The category name picks the routine and its parameters. Granite draws its grain size, 2.5 to
    // 6 pixels, from the stream, and any category not listed falls through to the sandstone
    // layers.
    if (categoryName == QLatin1String("Granite"))
        drawGrains(image, p, random, noise, float(random.between(2.5, 6.0)));
    else if (categoryName == QLatin1String("Basalt") || categoryName == QLatin1String("Blue Stone"))
        drawGrains(image, p, random, noise, 1.5f);
    else if (categoryName == QLatin1String("Marble") || categoryName == QLatin1String("Quartzite"))
        drawVeins(image, p, random, noise, 1.0f, false);
    else if (categoryName == QLatin1String("Onyx"))
        drawVeins(image, p, random, noise, 1.6f, true);
    else if (categoryName == QLatin1String("Soapstone"))
        drawVeins(image, p, random, noise, 0.6f, false);
    else if (categoryName == QLatin1String("Travertine"))
        drawLayers(image, p, random, noise, 2.0f, 70);
    else if (categoryName == QLatin1String("Slate"))
        drawLayers(image, p, random, noise, 4.0f, 0);
    else if (categoryName == QLatin1String("Limestone"))
        drawLayers(image, p, random, noise, 0.8f, 25);
    else
        drawLayers(image, p, random, noise, 1.5f, 0); // Sandstone
    return image;
}

QImage flag(int countryId, const QString& name)
{
    // Every flag is 60 by 40 pixels.
    const QSize size(60, 40);
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white); // antialiased edges blend with what is underneath
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QColor red(206, 17, 38), white(Qt::white), blue(0, 56, 147), green(0, 140, 69), yellow(252, 209, 22),
        black(Qt::black), navy(0, 36, 125), saffron(255, 153, 51), sky(116, 172, 223);
    const double w = size.width(), h = size.height();

    if (name == QLatin1String("China") || name == QLatin1String("Vietnam")) {
        painter.fillRect(image.rect(), QColor(222, 41, 16));
        painter.setBrush(QColor(255, 222, 0));
        // China gets one large star top left and four small ones around it; Vietnam gets one
        // centred star.
        drawStar(painter, name == QLatin1String("China") ? QPointF(w * 0.17, h * 0.27) : QPointF(w / 2, h / 2),
                 name == QLatin1String("China") ? h * 0.16 : h * 0.3);
        if (name == QLatin1String("China")) {
            for (const QPointF& c : {QPointF(w * 0.33, h * 0.1), QPointF(w * 0.4, h * 0.2), QPointF(w * 0.4, h * 0.35),
                                     QPointF(w * 0.33, h * 0.45)})
                drawStar(painter, c, h * 0.055);
        }
    } else if (name == QLatin1String("Italy")) {
        stripes(painter, size, {green, white, red}, true);
    } else if (name == QLatin1String("France")) {
        stripes(painter, size, {blue, white, red}, true);
    } else if (name == QLatin1String("Ireland")) {
        stripes(painter, size, {green, white, saffron}, true);
    } else if (name == QLatin1String("Belgium")) {
        stripes(painter, size, {black, yellow, red}, true);
    } else if (name == QLatin1String("Germany")) {
        stripes(painter, size, {black, red, QColor(255, 206, 0)}, false);
    } else if (name == QLatin1String("Russia")) {
        stripes(painter, size, {white, blue, red}, false);
    } else if (name == QLatin1String("Netherlands")) {
        stripes(painter, size, {red, white, blue}, false);
    } else if (name == QLatin1String("Austria")) {
        stripes(painter, size, {red, white, red}, false);
    } else if (name == QLatin1String("Ukraine")) {
        stripes(painter, size, {QColor(0, 87, 183), QColor(255, 215, 0)}, false);
    } else if (name == QLatin1String("Poland")) {
        stripes(painter, size, {white, red}, false);
    } else if (name == QLatin1String("Indonesia")) {
        stripes(painter, size, {red, white}, false);
    } else if (name == QLatin1String("Iran") || name == QLatin1String("Egypt")) {
        stripes(painter, size,
                name == QLatin1String("Iran") ? QVector<QColor>{green, white, red} : QVector<QColor>{red, white, black},
                false);
    } else if (name == QLatin1String("Spain")) {
        stripes(painter, size, {red, yellow, yellow, red}, false);
    } else if (name == QLatin1String("Argentina")) {
        stripes(painter, size, {sky, white, sky}, false);
        painter.setBrush(yellow);
        painter.drawEllipse(QPointF(w / 2, h / 2), h * 0.1, h * 0.1);
    } else if (name == QLatin1String("India")) {
        stripes(painter, size, {saffron, white, QColor(19, 136, 8)}, false);
        painter.setPen(QPen(navy, 1.2));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(QPointF(w / 2, h / 2), h * 0.12, h * 0.12);
    } else if (name == QLatin1String("Japan") || name == QLatin1String("South Korea")) {
        painter.fillRect(image.rect(), white);
        painter.setBrush(QColor(188, 0, 45));
        painter.drawEllipse(QPointF(w / 2, h / 2), h * 0.3, h * 0.3);
        if (name == QLatin1String("South Korea")) {
            painter.setBrush(QColor(0, 71, 160));
            // Qt measures angles in sixteenths of a degree, counter-clockwise from three o'clock.
            // A start of 180° with a span of 180° therefore colours the lower half of the disc.
            painter.drawChord(QRectF(w / 2 - h * 0.3, h / 2 - h * 0.3, h * 0.6, h * 0.6), 180 * 16, 180 * 16);
        }
    } else if (name == QLatin1String("Brazil")) {
        painter.fillRect(image.rect(), QColor(0, 151, 57));
        painter.setBrush(QColor(254, 221, 0));
        painter.drawPolygon(QPolygonF{QPointF(w * 0.08, h / 2), QPointF(w / 2, h * 0.1), QPointF(w * 0.92, h / 2),
                                      QPointF(w / 2, h * 0.9)});
        painter.setBrush(QColor(1, 33, 105));
        painter.drawEllipse(QPointF(w / 2, h / 2), h * 0.2, h * 0.2);
    } else if (name == QLatin1String("Turkey") || name == QLatin1String("Pakistan")) {
        const bool turkey = name == QLatin1String("Turkey");
        painter.fillRect(image.rect(), turkey ? QColor(227, 10, 23) : QColor(1, 65, 28));
        if (!turkey)
            painter.fillRect(QRectF(0, 0, w * 0.25, h), white);
        const QPointF c = turkey ? QPointF(w * 0.38, h / 2) : QPointF(w * 0.6, h / 2);
        painter.setBrush(white);
        painter.drawEllipse(c, h * 0.25, h * 0.25);
        painter.setBrush(turkey ? QColor(227, 10, 23) : QColor(1, 65, 28));
        // A field-coloured disc, drawn over the white one and shifted right, leaves a white
        // crescent; the star sits beyond the crescent's open side.
        painter.drawEllipse(c + QPointF(h * 0.07, 0), h * 0.2, h * 0.2);
        painter.setBrush(white);
        drawStar(painter, c + QPointF(h * 0.33, 0), h * 0.1);
    } else if (name == QLatin1String("Norway")) {
        nordicCross(painter, size, red, white, navy);
    } else if (name == QLatin1String("Finland")) {
        nordicCross(painter, size, white, QColor(0, 47, 108), QColor());
    } else if (name == QLatin1String("Sweden")) {
        nordicCross(painter, size, QColor(0, 106, 167), QColor(254, 204, 0), QColor());
    } else if (name == QLatin1String("Denmark")) {
        nordicCross(painter, size, red, white, QColor());
    } else if (name == QLatin1String("Iceland")) {
        nordicCross(painter, size, QColor(2, 82, 156), white, red);
    } else if (name == QLatin1String("Switzerland")) {
        painter.fillRect(image.rect(), red);
        painter.fillRect(QRectF(w / 2 - h * 0.08, h * 0.2, h * 0.16, h * 0.6), white);
        painter.fillRect(QRectF(w / 2 - h * 0.3, h * 0.42, h * 0.6, h * 0.16), white);
    } else if (name == QLatin1String("Greece")) {
        QVector<QColor> nine;
        for (int i = 0; i < 9; ++i)
            nine.append(i % 2 == 0 ? QColor(13, 94, 175) : white);
        stripes(painter, size, nine, false);
        // The canton covers the top five of the nine stripes and holds a white cross one stripe
        // wide.
        painter.fillRect(QRectF(0, 0, h * 5 / 9, h * 5 / 9), QColor(13, 94, 175));
        painter.fillRect(QRectF(h * 2 / 9, 0, h / 9, h * 5 / 9), white);
        painter.fillRect(QRectF(0, h * 2 / 9, h * 5 / 9, h / 9), white);
    } else if (name == QLatin1String("United States")) {
        QVector<QColor> thirteen;
        for (int i = 0; i < 13; ++i)
            thirteen.append(i % 2 == 0 ? QColor(178, 34, 52) : white);
        stripes(painter, size, thirteen, false);
        // The canton spans the top seven of the 13 stripes.
        painter.fillRect(QRectF(0, 0, w * 0.4, h * 7 / 13), QColor(60, 59, 110));
    } else if (name == QLatin1String("United Kingdom") || name == QLatin1String("Australia")) {
        painter.fillRect(image.rect(), QColor(1, 33, 105));
        // The union design fills the whole flag for the United Kingdom and only the top-left
        // quarter for Australia. All of its sizes scale with that rectangle's height.
        const QRectF jack = name == QLatin1String("Australia") ? QRectF(0, 0, w / 2, h / 2) : QRectF(0, 0, w, h);
        // White diagonals are drawn first with thinner red ones over them, then a white cross and
        // a narrower red cross on top.
        painter.setPen(QPen(white, jack.height() * 0.2));
        painter.drawLine(jack.topLeft(), jack.bottomRight());
        painter.drawLine(jack.bottomLeft(), jack.topRight());
        painter.setPen(QPen(QColor(200, 16, 46), jack.height() * 0.07));
        painter.drawLine(jack.topLeft(), jack.bottomRight());
        painter.drawLine(jack.bottomLeft(), jack.topRight());
        // The pen is cleared so the stars drawn after this have no outline.
        painter.setPen(Qt::NoPen);
        painter.fillRect(
            QRectF(jack.center().x() - jack.height() * 0.17, jack.top(), jack.height() * 0.34, jack.height()), white);
        painter.fillRect(
            QRectF(jack.left(), jack.center().y() - jack.height() * 0.17, jack.width(), jack.height() * 0.34), white);
        painter.fillRect(
            QRectF(jack.center().x() - jack.height() * 0.1, jack.top(), jack.height() * 0.2, jack.height()),
            QColor(200, 16, 46));
        painter.fillRect(
            QRectF(jack.left(), jack.center().y() - jack.height() * 0.1, jack.width(), jack.height() * 0.2),
            QColor(200, 16, 46));
        if (name == QLatin1String("Australia")) {
            painter.setBrush(white);
            for (const QPointF& c :
                 {QPointF(w * 0.25, h * 0.78), QPointF(w * 0.75, h * 0.25), QPointF(w * 0.65, h * 0.5),
                  QPointF(w * 0.85, h * 0.45), QPointF(w * 0.75, h * 0.8)})
                drawStar(painter, c, h * 0.07);
        }
    } else if (name == QLatin1String("Canada")) {
        stripes(painter, size, {red, white, white, red}, true);
        painter.setBrush(red);
        drawStar(painter, QPointF(w / 2, h / 2), h * 0.28);
    } else if (name == QLatin1String("Mexico")) {
        stripes(painter, size, {QColor(0, 104, 71), white, QColor(206, 17, 38)}, true);
        painter.setBrush(QColor(140, 90, 40));
        painter.drawEllipse(QPointF(w / 2, h / 2), h * 0.11, h * 0.11);
    } else if (name == QLatin1String("Saudi Arabia")) {
        painter.fillRect(image.rect(), QColor(0, 108, 53));
        painter.fillRect(QRectF(w * 0.25, h * 0.62, w * 0.5, h * 0.05), white);
    } else if (name == QLatin1String("Israel")) {
        painter.fillRect(image.rect(), white);
        painter.fillRect(QRectF(0, h * 0.1, w, h * 0.15), QColor(0, 56, 184));
        painter.fillRect(QRectF(0, h * 0.75, w, h * 0.15), QColor(0, 56, 184));
        // No brush has been set on this painter, so the two triangles come out as outlines only.
        painter.setPen(QPen(QColor(0, 56, 184), 1.5));
        painter.drawPolygon(QPolygonF{QPointF(w / 2, h * 0.3), QPointF(w * 0.6, h * 0.6), QPointF(w * 0.4, h * 0.6)});
        painter.drawPolygon(QPolygonF{QPointF(w / 2, h * 0.7), QPointF(w * 0.6, h * 0.4), QPointF(w * 0.4, h * 0.4)});
    } else {
        // Countries without a drawn flag get a plain design of their own.
        DemoRandom random(0xF1A6000ULL + quint64(countryId));
        static const QVector<QColor> flagColours{
            red, white, blue, green, yellow, black, navy, sky, QColor(0, 122, 61), QColor(255, 130, 0)};
        QVector<QColor> chosen;
        // Two or three stripes. A colour is rejected only when it equals the previous one, so
        // stripes that are not neighbours may repeat.
        const int count = 2 + random.below(2);
        while (chosen.size() < count) {
            const QColor c = flagColours[random.below(int(flagColours.size()))];
            if (chosen.isEmpty() || chosen.last() != c)
                chosen.append(c);
        }
        // A coin toss picks vertical or horizontal stripes.
        stripes(painter, size, chosen, random.chance(0.5));
        // The emblem is a star, a disc or a hoist triangle. The star is white unless the first
        // stripe is white, the disc is yellow unless the last stripe is yellow, and the triangle
        // takes the first stripe's colour.
        switch (random.below(3)) {
        case 0:
            painter.setBrush(chosen.first() == white ? red : white);
            drawStar(painter, QPointF(w * 0.22, h * 0.3), h * 0.14);
            break;
        case 1:
            painter.setBrush(chosen.last() == yellow ? red : yellow);
            painter.drawEllipse(QPointF(w / 2, h / 2), h * 0.16, h * 0.16);
            break;
        default:
            painter.setBrush(chosen.first());
            painter.drawPolygon(QPolygonF{QPointF(0, 0), QPointF(w * 0.35, h / 2), QPointF(0, h)});
            break;
        }
    }
    painter.end();
    return image;
}

QImage noPhoto(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(238, 238, 238));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The frame covers the middle half of the width and 60% of the height. Pen widths scale with
    // the width but never drop below 2 pixels.
    const QRectF frame(width * 0.25, height * 0.2, width * 0.5, height * 0.6);
    painter.setPen(QPen(QColor(170, 170, 170), qMax(2.0, width / 60.0)));
    painter.setBrush(QColor(250, 250, 250));
    painter.drawRoundedRect(frame, 6, 6);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(190, 190, 190));
    painter.drawEllipse(QPointF(frame.left() + frame.width() * 0.7, frame.top() + frame.height() * 0.3),
                        frame.height() * 0.11, frame.height() * 0.11);
    // A mountain outline along the lower part of the frame, below the sun circle.
    painter.drawPolygon(QPolygonF{QPointF(frame.left() + 6, frame.bottom() - 6),
                                  QPointF(frame.left() + frame.width() * 0.38, frame.top() + frame.height() * 0.4),
                                  QPointF(frame.left() + frame.width() * 0.6, frame.bottom() - frame.height() * 0.3),
                                  QPointF(frame.left() + frame.width() * 0.72, frame.top() + frame.height() * 0.55),
                                  QPointF(frame.right() - 6, frame.bottom() - 6)});
    painter.setPen(QPen(QColor(200, 70, 70), qMax(2.0, width / 50.0)));
    // The red stroke crosses the frame diagonally and runs 8 pixels past two of its corners.
    painter.drawLine(frame.topLeft() + QPointF(-8, -8), frame.bottomRight() + QPointF(8, 8));
    painter.end();
    return image;
}

bool writeJpeg(const QImage& image, const QString& path, int quality)
{
    // Creates the folder if needed. QSaveFile writes to a temporary file and replaces path only on
    // commit, so a failed write leaves any existing file untouched.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QImageWriter writer(&file, "jpg");
    writer.setQuality(quality);
    // Short-circuiting means commit runs only after a successful write.
    return writer.write(image) && file.commit();
}

} // namespace PictureMaker
