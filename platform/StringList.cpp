#include "StringList.h"

namespace {

constexpr char16_t kQuote = u'"';
constexpr char16_t kDelimiter = u',';

bool NeedsQuotes(const QString &field)
{
    for (const QChar ch : field) {
        const char16_t c = ch.unicode();
        if (c <= u' ' || c == kQuote || c == kDelimiter)
            return true;
    }
    return false;
}

QString Quoted(const QString &field)
{
    QString out;
    out.reserve(field.size() + 2);
    out += QChar(kQuote);
    for (const QChar ch : field) {
        out += ch;
        if (ch.unicode() == kQuote)
            out += QChar(kQuote);
    }
    out += QChar(kQuote);
    return out;
}

// The parser reads like the VCL's, over a text whose end (or first NUL) reads as 0.
class Cursor
{
public:
    explicit Cursor(const QString &text) : m_text(text) {}
    char16_t at(qsizetype offset = 0) const
    {
        const qsizetype i = m_pos + offset;
        return i < m_text.size() ? m_text.at(i).unicode() : 0;
    }
    bool atEnd() const { return at() == 0; }
    void next() { ++m_pos; }
    qsizetype pos() const { return m_pos; }
    QString mid(qsizetype from, qsizetype length) const { return m_text.mid(from, length); }

    void skipBlanks()
    {
        while (at() >= 1 && at() <= u' ')
            next();
    }

    QString quotedField()
    {
        next(); // opening quote
        QString field;
        while (!atEnd()) {
            if (at() == kQuote) {
                if (at(1) != kQuote) {
                    next();
                    return field;
                }
                next();
            }
            field += QChar(at());
            next();
        }
        return field;
    }

    QString bareField()
    {
        const qsizetype start = m_pos;
        while (at() > u' ' && at() != kDelimiter)
            next();
        return mid(start, m_pos - start);
    }

private:
    const QString &m_text;
    qsizetype m_pos = 0;
};

} // namespace

QString CommaTextFromList(const QStringList &list)
{
    if (list.size() == 1 && list.first().isEmpty())
        return QString(2, QChar(kQuote));
    QString out;
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (i > 0)
            out += QChar(kDelimiter);
        out += NeedsQuotes(list.at(i)) ? Quoted(list.at(i)) : list.at(i);
    }
    return out;
}

QStringList ListFromCommaText(const QString &text)
{
    QStringList list;
    Cursor c(text);
    c.skipBlanks();
    while (!c.atEnd()) {
        list.append(c.at() == kQuote ? c.quotedField() : c.bareField());
        c.skipBlanks();
        if (c.at() == kDelimiter) {
            if (c.at(1) == 0)
                list.append(QString());
            do
                c.next();
            while (c.at() >= 1 && c.at() <= u' ');
        }
    }
    return list;
}
