#pragma once

#include <QString>

#include <exception>

// The one error type of the plain classes: a readable message that windows
// show as it stands, untranslated, in a plain message box.
class Exception : public std::exception
{
public:
    explicit Exception(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}

    const QString& message() const noexcept { return m_message; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// Raised by the in-memory dataset: wrong state, unknown field, bad value.
class DataSetError : public Exception
{
public:
    using Exception::Exception;
};
