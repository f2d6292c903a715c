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

// Memo fields are written through here once per row of a dump script: the runs between
// quotes go in whole.
void AppendCommaQuoted(QString &out, const QString &field)
{
    out += QChar(kQuote);
    qsizetype from = 0;
    for (qsizetype quote = field.indexOf(QChar(kQuote)); quote >= 0; quote = field.indexOf(QChar(kQuote), from)) {
        out.append(field.constData() + from, quote + 1 - from);
        out += QChar(kQuote);
        from = quote + 1;
    }
    out.append(field.constData() + from, field.size() - from);
    out += QChar(kQuote);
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

    // The runs between quotes go in whole: memo fields are read through here once per row.
    QString quotedField()
    {
        next(); // opening quote
        QString field;
        for (;;) {
            const qsizetype start = m_pos;
            while (!atEnd() && at() != kQuote)
                next();
            field.append(m_text.constData() + start, m_pos - start);
            if (atEnd())
                return field;
            if (at(1) != kQuote) {
                next();
                return field;
            }
            field += QChar(kQuote);
            next();
            next();
        }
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
        if (NeedsQuotes(list.at(i)))
            AppendCommaQuoted(out, list.at(i));
        else
            out += list.at(i);
    }
    return out;
}

QStringList ListFromCommaText(const QString &text)
{
    QStringList list;
    // Most texts split here are short lines of a few fields (the language file's three); growing
    // the list from nothing cost more than reading them.
    list.reserve(4);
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
