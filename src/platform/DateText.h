#pragma once

#include <QDate>
#include <QString>

// A date as the cards and lists show it, in the program's language:
// English "Mar 05,2012" (June and July spelled out, the day in two digits),
// Chinese "2012年3月5日". An invalid date is an empty text.
class DateText
{
public:
    explicit DateText(int languageIndex) : m_chinese(languageIndex == 1) {}

    QString format(const QDate& date) const;

private:
    bool m_chinese;
};
