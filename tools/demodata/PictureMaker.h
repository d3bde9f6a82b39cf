#pragma once

#include <QImage>
#include <QString>

// The pictures the portal serves in the demo: stone textures drawn in a
// stone's colours with its category's structure (grains, veins, layers), a
// flag per country number, and the no-photo picture.
namespace PictureMaker {

// categoryName and colourName as in DemoData.h; the same seed gives the same picture.
QImage stoneTexture(const QString& categoryName, const QString& colourName, quint64 seed, int width, int height);
QImage flag(int countryId, const QString& englishName);
QImage noPhoto(int width, int height);

bool writeJpeg(const QImage& image, const QString& path, int quality = 85);

} // namespace PictureMaker
