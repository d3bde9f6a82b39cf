// The iCalendar writer: the fairs' titles, places, addresses and dates come
// from the portal. An input is 8 bytes of two day numbers (first and last
// day) followed by the texts uid, summary, location, url separated by NUL
// bytes. Whatever they hold, the file must stay a well-formed iCalendar
// stream: valid UTF-8, every line ending in CRLF, no line longer than 75
// octets, no control character other than the horizontal tab in a line.

#include "FuzzSupport.h"

#include "fairs/ICalendarWriter.h"

#include <QList>

#include <cstring>

namespace {

void checkStream(const QByteArray& file)
{
    if (QString::fromUtf8(file).toUtf8() != file)
        qFatal("the file is not valid UTF-8");
    if (!file.endsWith("\r\n"))
        qFatal("the file does not end in CRLF");
    qsizetype start = 0;
    int lineNumber = 0;
    while (start < file.size()) {
        const qsizetype end = file.indexOf("\r\n", start);
        if (end < 0)
            qFatal("line %d does not end in CRLF", lineNumber);
        const QByteArray line = file.mid(start, end - start);
        if (line.size() > 75)
            qFatal("line %d has %d octets: %s", lineNumber, int(line.size()), line.constData());
        if (line.isEmpty())
            qFatal("line %d is empty", lineNumber);
        for (char c : line) {
            const uchar u = uchar(c);
            if ((u < 0x20 && u != '\t') || u == 0x7F)
                qFatal("line %d holds the control character %d: %s", lineNumber, int(u), line.constData());
        }
        start = end + 2;
        ++lineNumber;
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Fuzz::quietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 8)
        return 0;
    qint32 first = 0;
    qint32 last = 0;
    std::memcpy(&first, data, 4);
    std::memcpy(&last, data + 4, 4);
    const QList<QByteArray> texts = Fuzz::bytes(data + 8, size - 8).split('\0');
    auto text = [&texts](int i) { return i < texts.size() ? QString::fromUtf8(texts[i]) : QString(); };

    FairEvent event;
    event.uid = text(0);
    event.summary = text(1);
    event.location = text(2);
    event.url = text(3);
    event.firstDay = QDate::fromJulianDay(first);
    event.lastDay = QDate::fromJulianDay(last);
    FairEvent second = event;
    second.uid = ICalendarWriter::uidFromFairId(text(0), text(1));
    second.firstDay = QDate::fromJulianDay(2460000 + (first & 0xFFFF));

    const ICalendarWriter writer(QDateTime(QDate(2026, 3, 1), QTime(8, 30), Qt::UTC));
    checkStream(writer.write({event, second}));
    return 0;
}
