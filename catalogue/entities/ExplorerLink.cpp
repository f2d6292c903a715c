// Binding a node's key into the query texts of the explorer definition.
#include "entities/ExplorerLink.h"

#include <algorithm>

namespace {

const QLatin1String kKeyMark("${key}");

// The ranges are plain ASCII, so accented letters are dropped along with quotes and blanks: "A1'b
// ;-" becomes "A1b-".
QString KeyCharactersOnly(const QString &key)
{
    QString safe;
    for (const QChar c : key)
        if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            || (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || c == QLatin1Char('_') || c == QLatin1Char('-'))
            safe.append(c);
    return safe;
}

} // namespace

ZStatement BindNodeKey(const QString &text, const QString &key)
{
    const QString value = key.isEmpty() ? QStringLiteral("-") : key;
    ZStatement statement;
    qsizetype i = 0;
    const qsizetype length = text.size();
    while (i < length) {
        const QChar c = text.at(i);
        // A quoted text is handled as one piece, because a "?" inside quotes would be ordinary
        // text and not a parameter.
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // A quoted text runs to its closing quote; a doubled quote stays inside it.
            qsizetype end = i + 1;
            while (end < length) {
                if (text.at(end) == c) {
                    if (end + 1 < length && text.at(end + 1) == c) {
                        end += 2;
                        continue;
                    }
                    break;
                }
                ++end;
            }
            // When the closing quote is missing, end has reached length, and the limit keeps the
            // rest of the text as the literal.
            const qsizetype stop = std::min(end + 1, length);
            const QString literal = text.mid(i, stop - i);
            // The quotes go together with the mark: '${key}' becomes ?, while with the key K1
            // 'a${key}' becomes 'aK1'. Double quotes are always pasted, since in SQL they normally
            // enclose names, which cannot be parameters.
            if (c == QLatin1Char('\'') && literal == QLatin1Char('\'') + kKeyMark + QLatin1Char('\'')) {
                statement.Text += QLatin1Char('?');
                statement.Values.append(value);
            } else {
                QString pasted = literal;
                pasted.replace(kKeyMark, KeyCharactersOnly(value));
                statement.Text += pasted;
            }
            i = stop;
        } else if (QStringView(text).mid(i).startsWith(kKeyMark)) {
            statement.Text += QLatin1Char('?');
            // One value for each question mark, in text order: "a = ${key} or b = '${key}'" gives
            // "a = ? or b = ?" and the key twice.
            statement.Values.append(value);
            i += kKeyMark.size();
        } else {
            statement.Text += c;
            ++i;
        }
    }
    return statement;
}
