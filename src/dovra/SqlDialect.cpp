#include "dovra/SqlDialect.h"

#include "dovra/DovraError.h"

#include <QDate>
#include <QTime>
#include <QVector>

namespace {

struct Token
{
    enum Kind
    {
        Space,
        Word,
        Number,
        Literal, // already in SQLite's form
        Other,
    };
    Kind kind;
    QString text;

    bool isWord(const char* word) const
    {
        return kind == Word && text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    }
    bool is(char c) const { return kind == Other && text.size() == 1 && text[0] == QLatin1Char(c); }
};

bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

[[noreturn]] void refuse(const QString& message)
{
    throw DovraError(message);
}

// Reads a run delimited by quote, where a doubled quote stands for itself.
QString readQuoted(const QString& sql, int& pos, QChar quote, const char* what)
{
    QString content;
    ++pos;
    while (pos < sql.size()) {
        if (sql[pos] == quote) {
            if (pos + 1 < sql.size() && sql[pos + 1] == quote) {
                content += quote;
                pos += 2;
                continue;
            }
            ++pos;
            return content;
        }
        content += sql[pos++];
    }
    refuse(QStringLiteral("Unterminated %1 in query").arg(QLatin1String(what)));
}

QString dateLiteral(const QString& text)
{
    const QString t = text.trimmed();
    const QString date = t.section(QLatin1Char(' '), 0, 0);
    const QString time = t.section(QLatin1Char(' '), 1).trimmed();
    QDate d = QDate::fromString(date, QStringLiteral("yyyy-M-d"));
    if (!d.isValid())
        d = QDate::fromString(date, QStringLiteral("M/d/yyyy"));
    QTime tm(0, 0);
    if (!time.isEmpty()) {
        tm = QTime::fromString(time, QStringLiteral("H:m:s"));
        if (!tm.isValid())
            tm = QTime::fromString(time, QStringLiteral("H:m"));
    }
    if (!d.isValid() || !tm.isValid())
        refuse(QStringLiteral("Invalid date literal #%1#").arg(text));
    if (time.isEmpty())
        return QLatin1Char('\'') + d.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('\'');
    return QLatin1Char('\'') + d.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ') +
           tm.toString(QStringLiteral("hh:mm:ss")) + QLatin1Char('\'');
}

QVector<Token> tokenize(const QString& sql)
{
    QVector<Token> tokens;
    int pos = 0;
    const int n = int(sql.size());
    while (pos < n) {
        const QChar c = sql[pos];
        const int start = pos;
        if (c.isSpace()) {
            while (pos < n && sql[pos].isSpace())
                ++pos;
            tokens.append({Token::Space, sql.mid(start, pos - start)});
        } else if (c.isDigit() || (c == QLatin1Char('.') && pos + 1 < n && sql[pos + 1].isDigit())) {
            while (pos < n && (sql[pos].isDigit() || sql[pos] == QLatin1Char('.')))
                ++pos;
            if (pos < n && (sql[pos] == QLatin1Char('e') || sql[pos] == QLatin1Char('E')) && pos + 1 < n &&
                (sql[pos + 1].isDigit() || sql[pos + 1] == QLatin1Char('-') || sql[pos + 1] == QLatin1Char('+'))) {
                pos += 2;
                while (pos < n && sql[pos].isDigit())
                    ++pos;
            }
            // 12abc is a name that begins with digits, not a number.
            const bool word = pos < n && isWordChar(sql[pos]);
            while (pos < n && isWordChar(sql[pos]))
                ++pos;
            tokens.append({word ? Token::Word : Token::Number, sql.mid(start, pos - start)});
        } else if (isWordChar(c)) {
            while (pos < n && isWordChar(sql[pos]))
                ++pos;
            tokens.append({Token::Word, sql.mid(start, pos - start)});
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            QString content = readQuoted(sql, pos, c, "text literal");
            content.replace(QLatin1Char('\''), QLatin1String("''"));
            tokens.append({Token::Literal, QLatin1Char('\'') + content + QLatin1Char('\'')});
        } else if (c == QLatin1Char('[')) {
            const int close = sql.indexOf(QLatin1Char(']'), pos + 1);
            if (close < 0)
                refuse(QStringLiteral("Unterminated [name] in query"));
            QString name = sql.mid(pos + 1, close - pos - 1);
            name.replace(QLatin1Char('"'), QLatin1String("\"\""));
            tokens.append({Token::Literal, QLatin1Char('"') + name + QLatin1Char('"')});
            pos = close + 1;
        } else if (c == QLatin1Char('`')) {
            const QString name = readQuoted(sql, pos, c, "`name`");
            tokens.append(
                {Token::Literal,
                 QLatin1Char('`') + QString(name).replace(QLatin1Char('`'), QLatin1String("``")) + QLatin1Char('`')});
        } else if (c == QLatin1Char('#')) {
            const int close = sql.indexOf(QLatin1Char('#'), pos + 1);
            if (close < 0)
                refuse(QStringLiteral("Unterminated #date# in query"));
            tokens.append({Token::Literal, dateLiteral(sql.mid(pos + 1, close - pos - 1))});
            pos = close + 1;
        } else if ((c == QLatin1Char('-') && pos + 1 < n && sql[pos + 1] == QLatin1Char('-')) ||
                   (c == QLatin1Char('/') && pos + 1 < n && sql[pos + 1] == QLatin1Char('*'))) {
            refuse(QStringLiteral("Comments are not allowed in a query"));
        } else if (c == QLatin1Char(';')) {
            for (int rest = pos + 1; rest < n; ++rest) {
                if (!sql[rest].isSpace() && sql[rest] != QLatin1Char(';'))
                    refuse(QStringLiteral("Characters found after end of SQL statement"));
            }
            break;
        } else {
            tokens.append({Token::Other, QString(c)});
            ++pos;
        }
    }
    return tokens;
}

int nextSolid(const QVector<Token>& tokens, int from)
{
    while (from < tokens.size() && tokens[from].kind == Token::Space)
        ++from;
    return from;
}

} // namespace

QString SqlDialect::translate(const QString& sql)
{
    // SQLite ends a query at a NUL: the rest would be silently left out.
    if (sql.contains(QChar(0)))
        refuse(QStringLiteral("A query may not hold a NUL character"));
    const QVector<Token> tokens = tokenize(sql);

    // One scope per SELECT, closed by the parenthesis around it or by the end.
    struct Scope
    {
        int depth;
        QString limit;
    };
    QVector<Scope> scopes;
    QVector<bool> compound{false}; // per depth: a UNION / EXCEPT / INTERSECT was seen
    int depth = 0;
    QString out;
    out.reserve(sql.size() + 16);

    auto closeScopes = [&](int atDepth) {
        while (!scopes.isEmpty() && scopes.last().depth >= atDepth) {
            if (!scopes.last().limit.isEmpty())
                out += QLatin1String(" LIMIT ") + scopes.last().limit;
            scopes.removeLast();
        }
    };

    for (int i = 0; i < tokens.size(); ++i) {
        const Token& t = tokens[i];
        if (t.is('(')) {
            ++depth;
            if (compound.size() <= depth)
                compound.resize(depth + 1);
            compound[depth] = false;
            out += t.text;
        } else if (t.is(')')) {
            closeScopes(depth);
            depth = qMax(0, depth - 1);
            out += t.text;
        } else if (t.isWord("union") || t.isWord("except") || t.isWord("intersect")) {
            for (const Scope& s : std::as_const(scopes)) {
                if (s.depth == depth && !s.limit.isEmpty())
                    refuse(QStringLiteral("TOP is not supported in a combined query"));
            }
            closeScopes(depth);
            compound[depth] = true;
            out += t.text;
        } else if (t.isWord("select")) {
            scopes.append({depth, QString()});
            out += t.text;
            int j = nextSolid(tokens, i + 1);
            if (j < tokens.size() && (tokens[j].isWord("distinct") || tokens[j].isWord("all"))) {
                for (int k = i + 1; k <= j; ++k)
                    out += tokens[k].text;
                i = j;
                j = nextSolid(tokens, i + 1);
            }
            const int number = nextSolid(tokens, j + 1);
            if (j < tokens.size() && tokens[j].isWord("top") && number < tokens.size() &&
                tokens[number].kind == Token::Number) {
                bool ok = false;
                const qlonglong count = tokens[number].text.toLongLong(&ok);
                if (!ok || count < 0)
                    refuse(QStringLiteral("TOP needs a whole number, not %1").arg(tokens[number].text));
                const int after = nextSolid(tokens, number + 1);
                if (after < tokens.size() && tokens[after].isWord("percent"))
                    refuse(QStringLiteral("TOP n PERCENT is not supported"));
                if (compound.value(depth))
                    refuse(QStringLiteral("TOP is not supported in a combined query"));
                scopes.last().limit = QString::number(count);
                // Keep the blank between SELECT and TOP, drop "top n" and the blanks after it.
                if (i + 1 < j)
                    out += tokens[i + 1].text;
                else
                    out += QLatin1Char(' ');
                i = after - 1;
            }
        } else {
            out += t.text;
        }
    }
    closeScopes(0);
    return out;
}

QString SqlDialect::quoteLiteral(const QString& text)
{
    QString content = text;
    content.remove(QChar(0));
    content.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + content + QLatin1Char('\'');
}

QString SqlDialect::escapeLike(const QString& text)
{
    QString escaped;
    escaped.reserve(text.size() + 4);
    for (const QChar c : text) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            escaped += QLatin1Char('\\');
        escaped += c;
    }
    return escaped;
}

bool SqlDialect::isIdentifier(const QString& name)
{
    if (name.isEmpty() || !(name[0].isLetter() || name[0] == QLatin1Char('_')) || name[0].unicode() > 0x7f)
        return false;
    for (const QChar c : name) {
        if (c.unicode() > 0x7f || !(c.isLetterOrNumber() || c == QLatin1Char('_')))
            return false;
    }
    return true;
}
