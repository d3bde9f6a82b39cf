#include "platform/CharWidth.h"

#include <QStringEncoder>

namespace CharWidth {

bool encodingAvailable(const QByteArray& encoding)
{
    return QStringEncoder(encoding.constData()).isValid();
}

QString splitByCharWidth(const QString& text, const QString& mode, const QByteArray& encoding)
{
    const bool keepDouble = (mode == QLatin1String("A"));
    QStringEncoder encoder = encoding.isEmpty() ? QStringEncoder(QStringConverter::System)
                                                : QStringEncoder(encoding.constData());
    if (!encoder.isValid())
        encoder = QStringEncoder(QStringConverter::System);

    QString result;
    for (int i = 0; i < text.size(); ++i) {
        // A character outside the basic plane is one character of two code units.
        const int units = (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) ? 2 : 1;
        const QString character = text.mid(i, units);
        i += units - 1;
        const QByteArray bytes = encoder.encode(character);
        const bool isDouble = bytes.size() > 1;
        if (isDouble == keepDouble)
            result += character;
    }
    return result;
}

} // namespace CharWidth
