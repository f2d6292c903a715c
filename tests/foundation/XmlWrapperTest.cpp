/*
 * Checks an XML and XSLT wrapper over libxml2 and libxslt with GoogleTest, by what lands on disk
 * and what reads back from it. Most tests build a tree or write a small source into a temporary
 * folder, run it through the wrapper, then compare bytes, node text or attributes. Owning pointers
 * release documents and stylesheets, except where a document is handed to a stylesheet, which then
 * owns it. The last group plants local files and a loopback server as bait and checks which of
 * them a parse or a transformation reaches.
 */
#include <gtest/gtest.h>

#include "Cp1252.h"
#include "xmlWrapper.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <libxml/parser.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <thread>

namespace {

// unique_ptr calls this only for a pointer that is not null, so a failed parse can be stored in a
// DocumentPtr and tested like a bool.
struct DocumentDeleter
{
    void operator()(ZXmlDocument document) const { FreeXmlDocument(document); }
};
using DocumentPtr = std::unique_ptr<_xmlDoc, DocumentDeleter>;

// Releases the stylesheet together with the document it was compiled from, so that document must
// not sit in a DocumentPtr as well or it would be freed twice.
struct StylesheetDeleter
{
    void operator()(ZXsltStylesheet stylesheet) const { FreeStylesheet(stylesheet); }
};
using StylesheetPtr = std::unique_ptr<_xsltStylesheet, StylesheetDeleter>;

// Takes the bytes as they are, without conversion, up to the first zero byte. Expected values are
// therefore spelled as UTF-8 escapes.
QByteArray Utf8(const char *text)
{
    return QByteArray(text);
}

// GoogleTest builds a new fixture for each test, so each one starts with an empty folder and can
// reuse names such as "in.xml" without meeting files of another test.
class XmlWrapperTest : public ::testing::Test
{
protected:
    QString path(const QString &name) const { return dir.filePath(name); }

    // Replaces a file of the same name and returns the full path, so a call can stand directly
    // inside ParseXmlFile. The QFile is closed and flushed when it leaves scope, before the caller
    // goes on to read the file.
    QString write(const QString &name, const QByteArray &content) const
    {
        QFile file(path(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return path(name);
    }

    // A file that is missing or cannot be opened gives the same empty array as an empty file. A
    // test that text is absent therefore needs another check that the save took place.
    QByteArray read(const QString &name) const
    {
        QFile file(path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Each call overwrites the same "in.xml". Trees from earlier calls are unaffected, since they
    // are complete in memory by then. Relative names in the content resolve against the test
    // folder, so files placed there with write() beforehand can be found by a parser that is
    // willing to load them.
    DocumentPtr parse(const QByteArray &content, int options = xpoNone) const
    {
        return DocumentPtr(ParseXmlFile(write(QStringLiteral("in.xml"), content), options));
    }

    // Deletes the folder and everything in it when the fixture goes.
    QTemporaryDir dir;
};

// Counts TCP connections on a loopback port; each is closed at once, so a client that got
// through fails fast instead of waiting for an answer.
class LoopbackListener
{
public:
    // Once this returns, the port is known and connections queue up even if the thread has not yet
    // reached accept, so a test may use url() at once.
    LoopbackListener()
    {
        m_socket = ::socket(AF_INET, SOCK_STREAM, 0);
        // Zero-initialising leaves the port at 0, which asks the system to pick a free one. Test
        // runs side by side thus do not compete for a fixed number.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_socket, reinterpret_cast<sockaddr *>(&address), sizeof address);
        ::listen(m_socket, 8);
        // Both input and output: getsockname reads the buffer size from it and then fills in the
        // address, from which the chosen port is taken.
        socklen_t length = sizeof address;
        ::getsockname(m_socket, reinterpret_cast<sockaddr *>(&address), &length);
        m_port = ntohs(address.sin_port);
        // Started last, because the thread uses m_socket and must find it listening.
        m_thread = std::thread([this] {
            for (;;) {
                // Blocks until a client comes or the destructor shuts the socket down; the
                // negative result is the only way out of the loop.
                const int client = ::accept(m_socket, nullptr, nullptr);
                if (client < 0)
                    return;
                // Counted before the close: a client waiting for an answer returns only when the
                // connection ends, and by then the count already includes it.
                ++m_connections;
                ::close(client);
            }
        });
    }
    ~LoopbackListener()
    {
        ::shutdown(m_socket, SHUT_RDWR); // wakes the accept
        // The thread has to be finished before the descriptor is closed. Otherwise its next accept
        // could act on a number the system had already given to something else.
        m_thread.join();
        ::close(m_socket);
    }
    // The name goes after a slash that is already there, so pass "x.dtd" and not "/x.dtd".
    QByteArray url(const char *file) const
    {
        return "http://127.0.0.1:" + QByteArray::number(m_port) + "/" + file;
    }
    int connections() const { return m_connections; }

private:
    int m_socket = -1;
    int m_port = 0;
    // Raised by the accepting thread and read by the test thread, hence atomic.
    std::atomic<int> m_connections{0};
    // Must be joined before it is destroyed, since destroying a running std::thread ends the
    // program.
    std::thread m_thread;
};

} // namespace

// ---- round trip ----

TEST_F(XmlWrapperTest, BuiltDocumentRoundTripsUmlautsAndEntities)
{
    // Holds all five characters XML escapes, plus letters that take one byte in the code pages and
    // two in UTF-8.
    const QString text = QStringLiteral("Größe & <Maß> \"zitiert\" 'so'");
    DocumentPtr document(NewXmlDocument());
    ZXmlNode root = NewDocElement(document.get(), "orvena");
    SetRootElement(document.get(), root);
    // The two setters expect different input. Element text arrives as escaped UTF-8, which
    // XmlEscape makes from Windows-1252 bytes, while an attribute takes plain UTF-8 and is escaped
    // by the wrapper.
    ZXmlNode title = AddTextElement(root, "title", XmlEscape(StringToCp1252(text)));
    AddAttribute(title, "name", text.toUtf8());

    struct Case
    {
        const char *name;
        QByteArray encoding;
        QByteArray expectedBytes; // how "Größe" stands in the file
    };
    // The literals are split before the "e" because it is a hex digit: "\x9Fe" would be read as
    // one escape.
    const Case cases[] = {
        {"utf8", "UTF-8", "Gr\xC3\xB6\xC3\x9F" "e"},
        {"latin1", "ISO-8859-1", "Gr\xF6\xDF" "e"},
        {"windows1252", "windows-1252", "Gr\xF6\xDF" "e"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The umlaut and the blank in the name put the handling of file names to the test along
        // with the content.
        const QString file = path(QStringLiteral("Übersicht %1.xml").arg(QLatin1String(c.name)));
        const int written = SaveXmlFile(file, document.get(), c.encoding);
        QFile saved(file);
        ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
        const QByteArray bytes = saved.readAll();
        // On success the return value is the number of bytes written, not a mere flag.
        EXPECT_EQ(written, bytes.size());
        EXPECT_TRUE(bytes.startsWith("<?xml version=\"1.0\" encoding=\"" + c.encoding + "\"?>"));
        // Stops at "Ma" because the next letter, "ß", again has different bytes in each encoding.
        EXPECT_TRUE(bytes.contains(c.expectedBytes + " &amp; &lt;Ma"));

        // The parser picks the decoding from the XML declaration, so all three files must give the
        // same UTF-8 text although their bytes differ.
        DocumentPtr back(ParseXmlFile(file));
        ASSERT_TRUE(back);
        ZXmlNode backTitle = FindChildElement(GetRootElement(back.get()), "title");
        ASSERT_TRUE(backTitle);
        EXPECT_EQ(GetNodeText(backTitle), text.toUtf8());
        EXPECT_EQ(GetAttribute(backTitle, "name"), text.toUtf8());
    }
}

// Character references and the five predefined entities are resolved without any parse option,
// unlike entities declared in a DTD. As an example, &#252; is U+00FC and comes back as the bytes
// C3 BC, and &#x20AC; comes back as E2 82 AC.
TEST_F(XmlWrapperTest, ParsedReferencesBecomeUtf8Characters)
{
    DocumentPtr document = parse("<r a=\"x &amp; y &#252;\">&#228;&lt;b&gt; &#x20AC;</r>");
    ASSERT_TRUE(document);
    ZXmlNode root = GetRootElement(document.get());
    EXPECT_EQ(GetNodeText(root), Utf8("\xC3\xA4<b> \xE2\x82\xAC"));
    EXPECT_EQ(GetAttribute(root, "a"), Utf8("x & y \xC3\xBC"));
}

// libxml2 on its own writes "a%41.xml" to "aA.xml" and reads "aA.xml" for it when the name
// itself is missing; names come from users and film captions, so a '%' must mean itself.
TEST_F(XmlWrapperTest, FileNamesWithPercentSignsMeanThemselves)
{
    // "%41" would decode to "A" and "%20" to a blank, so a decoding save would leave "aA b c.xml".
    // Both names are checked.
    DocumentPtr document(NewXmlDocument());
    SetRootElement(document.get(), NewDocElement(document.get(), "percent"));
    ASSERT_GT(SaveXmlFile(path(QStringLiteral("a%41 b%20c.xml")), document.get(), "UTF-8"), 0);
    EXPECT_TRUE(QFile::exists(path(QStringLiteral("a%41 b%20c.xml"))));
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("aA b c.xml"))));

    // Both files exist with different root names, so the root tells which of them was opened.
    write(QStringLiteral("aA.xml"), "<decoded/>");
    write(QStringLiteral("a%41.xml"), "<itself/>");
    DocumentPtr back(ParseXmlFile(path(QStringLiteral("a%41.xml"))));
    ASSERT_TRUE(back);
    EXPECT_EQ(GetNodeName(GetRootElement(back.get())), "itself");
    // Now only "aA.xml" is left. A null result shows that the parser does not fall back to the
    // decoded name.
    QFile::remove(path(QStringLiteral("a%41.xml")));
    EXPECT_EQ(ParseXmlFile(path(QStringLiteral("a%41.xml"))), nullptr);
}

TEST_F(XmlWrapperTest, UnreadableFilesGiveNoDocumentAndTheLibrarysMessage)
{
    struct Case
    {
        const char *name;
        QByteArray content; // empty: no file at all
    };
    // Each content breaks well-formedness in its own way. "&nbsp;" belongs to HTML; in XML without
    // a DTD it is an undeclared entity and an error.
    const Case cases[] = {
        {"missing file", {}},
        {"unclosed element", "<a><b></a>"},
        {"not xml", "just text"},
        {"two roots", "<a/><b/>"},
        {"undeclared entity", "<a>&nbsp;</a>"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = c.content.isEmpty() ? path(QStringLiteral("nowhere.xml"))
                                                 : write(QStringLiteral("bad.xml"), c.content);
        EXPECT_EQ(ParseXmlFile(file), nullptr);
        EXPECT_FALSE(GetXmlLastError().isEmpty());
        // libxml2 ends its messages with a line feed, which callers are not to see.
        EXPECT_FALSE(GetXmlLastError().endsWith('\n'));
    }
    // A good parse does not report an earlier failure.
    EXPECT_TRUE(parse("<ok/>"));
    EXPECT_TRUE(GetXmlLastError().isEmpty());
}

TEST_F(XmlWrapperTest, ParseOptionsAreChosenPerCall)
{
    const QByteArray content = "<r>   <a/>     <b/></r>";
    DocumentPtr kept = parse(content);
    DocumentPtr dropped = parse(content, xpoNoBlanks);
    DocumentPtr keptAgain = parse(content); // nothing global was left switched by the option
    // In the kept trees the blanks are text nodes, and libxml2 does not indent inside an element
    // that has text among its children. In the dropped tree only elements remain, so each gets its
    // own line and two blanks per level.
    ASSERT_TRUE(kept && dropped && keptAgain);
    ASSERT_GT(SaveXmlFile(path(QStringLiteral("kept.xml")), kept.get(), "UTF-8"), 0);
    ASSERT_GT(SaveXmlFile(path(QStringLiteral("dropped.xml")), dropped.get(), "UTF-8"), 0);
    ASSERT_GT(SaveXmlFile(path(QStringLiteral("again.xml")), keptAgain.get(), "UTF-8"), 0);
    // Kept blanks are written as they were; without them the save indents anew.
    EXPECT_TRUE(read(QStringLiteral("kept.xml")).contains(content));
    EXPECT_TRUE(read(QStringLiteral("dropped.xml")).contains("<r>\n  <a/>\n  <b/>\n</r>"));
    EXPECT_EQ(read(QStringLiteral("again.xml")), read(QStringLiteral("kept.xml")));
}

// ---- walking ----

TEST_F(XmlWrapperTest, FindRoutinesMatchElementNamesExactly)
{
    // Full of near misses ahead of the first match: a comment and a processing instruction that
    // carry the word "node", and an element that differs only in case.
    DocumentPtr document = parse("<root>text<!-- node --><?pi node?><Node id=\"1\"/>\n"
                                 "<node id=\"2\"/><other/><node id=\"3\"/></root>");
    ASSERT_TRUE(document);
    ZXmlNode root = GetRootElement(document.get());

    ZXmlNode first = FindChildElement(root, "node");
    ASSERT_TRUE(first);
    EXPECT_EQ(GetAttribute(first, "id"), "2");
    ZXmlNode second = FindNextElement(first, "node");
    ASSERT_TRUE(second);
    EXPECT_EQ(GetAttribute(second, "id"), "3");
    EXPECT_EQ(FindNextElement(second, "node"), nullptr);

    EXPECT_EQ(GetAttribute(FindChildElement(root, "Node"), "id"), "1");
    EXPECT_EQ(FindChildElement(root, "NODE"), nullptr);
    // A prefix must not match, which a comparison limited to the length of the wanted name would
    // allow.
    EXPECT_EQ(FindChildElement(root, "nod"), nullptr);
    EXPECT_EQ(FindChildElement(first, "node"), nullptr); // children only, not siblings
}

TEST_F(XmlWrapperTest, ElementsOfAnyNameComeInDocumentOrderWithTheirLines)
{
    DocumentPtr document = parse("<menu>\n"
                                 "  <submenu id=\"a\"/>\n"
                                 "  <!-- skipped -->\n"
                                 "  <item id=\"b\"/>\n"
                                 "  <submenu id=\"c\"><item/></submenu>\n"
                                 "</menu>");
    ASSERT_TRUE(document);
    QByteArrayList seen;
    QList<int> lines;
    // The line breaks between the elements are text nodes and one child is a comment. The walk has
    // to step over both kinds.
    for (ZXmlNode node = FirstChildElement(GetRootElement(document.get())); node; node = NextElement(node)) {
        seen << GetNodeName(node) + "=" + GetAttribute(node, "id");
        lines << GetNodeLine(node);
    }
    EXPECT_EQ(seen, (QByteArrayList{"submenu=a", "item=b", "submenu=c"}));
    EXPECT_EQ(lines, (QList<int>{2, 4, 5}));
    EXPECT_EQ(FirstChildElement(FindChildElement(GetRootElement(document.get()), "item")), nullptr);
}

TEST_F(XmlWrapperTest, NodeTextIsTheTrimmedFirstTextChild)
{
    struct Case
    {
        const char *name;
        QByteArray element;
        QByteArray text;
    };
    // The text sought is the first text node among the direct children, wherever it stands.
    // "<a>x</a>  abc " gives "abc", and "one<a/>two" gives "one" without going on to "two". The
    // umlaut row matters because its bytes C3 A4 are negative as signed char, so a signed
    // comparison with the blank would trim them away.
    const Case cases[] = {
        {"no children", "<e/>", ""},
        {"only element children", "<e><a>x</a><b>y</b></e>", ""},
        {"blanks round the letters", "<e>  abc  </e>", "abc"},
        {"tabs and line ends", "<e>\t\n abc def\r\n</e>", "abc def"},
        {"text after a first child element", "<e><a>x</a>  abc </e>", "abc"},
        {"only the first text child", "<e>one<a/>two</e>", "one"},
        {"comment before the text", "<e><!-- c -->abc</e>", "abc"},
        {"utf8 is not trimmed", "<e>\xC3\xA4</e>", "\xC3\xA4"},
        {"only blanks", "<e>   </e>", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DocumentPtr document = parse(c.element);
        ASSERT_TRUE(document);
        EXPECT_EQ(GetNodeText(GetRootElement(document.get())), c.text);
    }
    // XML forbids control characters in a file, but a built text may hold them.
    DocumentPtr built(NewXmlDocument());
    ZXmlNode root = NewDocElement(built.get(), "r");
    SetRootElement(built.get(), root);
    // 0x7F lies above the blank and is allowed in XML 1.0, so it must stay, while the 0x1F behind
    // it goes.
    EXPECT_EQ(GetNodeText(AddTextElement(root, "t", QByteArray("\x01\x1F abc\x7F\x1F"))), "abc\x7F");
}

TEST_F(XmlWrapperTest, AttributesReadAsTheyStandOrEmpty)
{
    DocumentPtr document = parse("<e id=\"42\" empty=\"\" spaced=\"  a b  \" Case=\"upper\" "
                                 "quoted='say \"hi\"' umlaut=\"M\xC3\xBCller\"/>");
    ASSERT_TRUE(document);
    ZXmlNode e = GetRootElement(document.get());
    struct Case
    {
        const char *name;
        QByteArray value;
    };
    // Names match by case, so "case" finds nothing although "Case" is there. An absent attribute
    // and an empty one both read as empty, so GetAttribute alone cannot tell them apart. Blanks
    // inside a value are not trimmed, unlike those round node text.
    const Case cases[] = {
        {"id", "42"},         {"empty", ""},
        {"spaced", "  a b  "}, {"Case", "upper"},
        {"case", ""},         {"missing", ""},
        {"quoted", "say \"hi\""}, {"umlaut", "M\xC3\xBCller"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(GetAttribute(e, c.name), c.value) << c.name;
}

// ---- building ----

TEST_F(XmlWrapperTest, NewElementsBelongToTheDocumentButAreNotLinked)
{
    // Freeing a libxml2 document walks its tree, so a new element has to be linked before the
    // document goes, or nothing releases it.
    DocumentPtr document(NewXmlDocument());
    ZXmlNode element = NewDocElement(document.get(), "orvena");
    EXPECT_EQ(GetRootElement(document.get()), nullptr);
    EXPECT_EQ(GetNodeName(element), "orvena");
    SetRootElement(document.get(), element);
    EXPECT_EQ(GetRootElement(document.get()), element);

    ZXmlNode replacement = NewDocElement(document.get(), "other");
    // From here on the old element pointer dangles and must not be used again.
    SetRootElement(document.get(), replacement); // the former root is freed with the call
    EXPECT_EQ(GetRootElement(document.get()), replacement);
}

TEST_F(XmlWrapperTest, SavedDocumentIsIndentedAndEscaped)
{
    DocumentPtr document(NewXmlDocument());
    ZXmlNode root = NewDocElement(document.get(), "orvena");
    SetRootElement(document.get(), root);
    ZXmlNode gallery = AddChildElement(root, "gallery");
    // "A&B" passes through XmlEscape because it is element text. The note attribute below gets its
    // special characters raw, and the expected file shows both escaped exactly once.
    AddTextElement(gallery, "title", XmlEscape("A&B"));
    AddTextElement(gallery, "empty", "");
    AddAttribute(gallery, "note", "1 < 2 & \"3\"");

    const QString file = path(QStringLiteral("out.xml"));
    ASSERT_GT(SaveXmlFile(file, document.get(), "UTF-8"), 0);
    // Comparing the whole file also pins the declaration, the short form of the empty element and
    // the line feed at the end.
    EXPECT_EQ(read(QStringLiteral("out.xml")),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<orvena>\n"
              "  <gallery note=\"1 &lt; 2 &amp; &quot;3&quot;\">\n"
              "    <title>A&amp;B</title>\n"
              "    <empty/>\n"
              "  </gallery>\n"
              "</orvena>\n");
}

TEST_F(XmlWrapperTest, SaveFailuresReturnMinusOne)
{
    DocumentPtr document(NewXmlDocument());
    SetRootElement(document.get(), NewDocElement(document.get(), "r"));
    // The folder is not created on the way. This failure and an unknown encoding give the same -1,
    // so callers cannot tell the two apart by the result.
    EXPECT_EQ(SaveXmlFile(path(QStringLiteral("no/such/folder/x.xml")), document.get(), "UTF-8"), -1);
    EXPECT_EQ(SaveXmlFile(path(QStringLiteral("x.xml")), document.get(), "no-such-encoding"), -1);
}

// Catalogue texts may hold any character; a document with one that XML 1.0 forbids is saved
// all the same (raw in UTF-8, as "&#1;" in a code page) and then no parser reads it back.
TEST_F(XmlWrapperTest, CharactersXmlForbidsAreDroppedSoEverySavedDocumentReadsBack)
{
    struct Case
    {
        const char *name;
        QString text;         // through AddPlainTextElement
        QByteArray bytes;     // through AddTextElement and AddAttribute
        // Null where the exact result is left open; then only the ends of the text are checked.
        const char16_t *kept; // what reads back from both
    };
    // The two halves of one character beyond U+FFFF: 0xD83D and 0xDE00 together make U+1F600.
    // Either half alone is forbidden in XML.
    const QString pair = QString(QChar(0xD83D)) + QChar(0xDE00);
    // The string and the byte column describe the same text for the two ways in; ED A0 80, for
    // example, is U+D800 written as three bytes. The carriage return row depends on the save
    // writing a reference, since a parser turns a raw one into a line feed; in attributes the same
    // holds for tab and line feed, which would become blanks.
    const Case cases[] = {
        {"controls go", QStringLiteral("a\x01" "b\x0B" "c\x1F" "d\x7F"), "a\x01" "b\x0B" "c\x1F" "d\x7F", u"abcd\x7F"},
        {"tab, line feed and carriage return stay", QStringLiteral("a\tb\nc\rd"), "a\tb\nc\rd", u"a\tb\nc\rd"},
        {"U+FFFE and U+FFFF go", QString::fromUtf16(u"a\uFFFEb\uFFFFc\uFFFDd"), "a\xEF\xBF\xBE" "b\xEF\xBF\xBF" "c\xEF\xBF\xBD" "d",
         u"abc\uFFFDd"},
        {"lone surrogates go, a pair stays", QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b") + QChar(0xDC00) + pair,
         "a\xED\xA0\x80" "b" + pair.toUtf8(), nullptr},
        {"umlauts, the euro sign and C1 controls stay", QString::fromUtf16(u"\u00C4\u20AC\u0085"), "\xC3\x84\xE2\x82\xAC\xC2\x85",
         u"\u00C4\u20AC\u0085"},
        {"bytes that are no UTF-8", QStringLiteral("ab"), "a\xFF" "b", nullptr},
    };
    for (const Case &c : cases) {
        // The code pages take another path on saving. ISO-8859-1 has no euro sign, so it has to go
        // out as the reference &#8364; and still read back as the character.
        for (const char *encoding : {"UTF-8", "WINDOWS-1252", "ISO-8859-1"}) {
            SCOPED_TRACE(std::string(c.name) + ", " + encoding);
            DocumentPtr document(NewXmlDocument());
            ZXmlNode root = NewDocElement(document.get(), "r");
            SetRootElement(document.get(), root);
            // The angle brackets do two jobs. They keep GetNodeText from trimming anything at the
            // edges of the tested text, and they show that this call escapes by itself, whereas
            // AddTextElement below is given "&lt;" and "&gt;".
            AddPlainTextElement(root, "plain", QStringLiteral("<") + c.text + QStringLiteral(">"));
            AddAttribute(AddTextElement(root, "escaped", "&lt;" + c.bytes + "&gt;"), "value", c.bytes);
            const QString file = path(QStringLiteral("forbidden.xml"));
            ASSERT_GT(SaveXmlFile(file, document.get(), encoding), 0);
            const DocumentPtr back(ParseXmlFile(file));
            ASSERT_TRUE(back) << GetXmlLastError().constData();
            ZXmlNode plain = FindChildElement(GetRootElement(back.get()), "plain");
            ZXmlNode escaped = FindChildElement(GetRootElement(back.get()), "escaped");
            ASSERT_TRUE(plain && escaped);
            const QString plainText = QString::fromUtf8(GetNodeText(plain));
            const QString escapedText = QString::fromUtf8(GetNodeText(escaped));
            if (c.kept) {
                const QString kept = QString::fromUtf16(c.kept);
                EXPECT_EQ(plainText, QStringLiteral("<") + kept + QStringLiteral(">"));
                EXPECT_EQ(escapedText, QStringLiteral("<") + kept + QStringLiteral(">"));
                EXPECT_EQ(Attribute(escaped, "value"), kept);
            } else {
                // What stands in for what went is the library's choice; the ends stay.
                EXPECT_TRUE(plainText.startsWith(QStringLiteral("<a")) && plainText.endsWith(QLatin1Char('>')));
                EXPECT_TRUE(escapedText.startsWith(QStringLiteral("<a")) && escapedText.endsWith(QLatin1Char('>')));
            }
            // True for the surrogate row alone. Removing the lone halves must not damage the valid
            // pair right behind them.
            if (c.text.endsWith(pair)) {
                EXPECT_TRUE(plainText.endsWith(pair + QLatin1Char('>')));
                EXPECT_TRUE(escapedText.endsWith(pair + QLatin1Char('>')));
            }
        }
    }
}

TEST_F(XmlWrapperTest, CopiesOutliveTheirSourceDocument)
{
    DocumentPtr source = parse("<r><t a=\"1\"><u>deep</u></t></r>");
    ASSERT_TRUE(source);
    ZXmlNode t = FindChildElement(GetRootElement(source.get()), "t");
    // The flag decides how much comes along: true takes attributes and the whole subtree, false
    // only the bare element. The missing attribute and child of the second copy are checked below.
    ZXmlNode deep = CopyXmlNode(t, true);
    ZXmlNode shallow = CopyXmlNode(t, false);
    // Freed before the copies are used, so that any pointer they still held into the old document
    // would now be stale.
    source.reset();

    DocumentPtr target(NewXmlDocument());
    ZXmlNode root = NewDocElement(target.get(), "target");
    SetRootElement(target.get(), root);
    // Until they are linked, the copies belong to no tree; from here the target document releases
    // them.
    AddChildNode(root, deep);
    AddChildNode(root, shallow);

    ZXmlNode first = FindChildElement(root, "t");
    ASSERT_TRUE(first);
    EXPECT_EQ(GetAttribute(first, "a"), "1");
    ASSERT_TRUE(FindChildElement(first, "u"));
    EXPECT_EQ(GetNodeText(FindChildElement(first, "u")), "deep");
    ZXmlNode second = FindNextElement(first, "t");
    ASSERT_TRUE(second);
    EXPECT_EQ(GetAttribute(second, "a"), "");
    EXPECT_EQ(FirstChildElement(second), nullptr);
    // Saving visits every node of the copies once more, names and text included.
    EXPECT_GT(SaveXmlFile(path(QStringLiteral("copy.xml")), target.get(), "UTF-8"), 0);
}

// Input is Windows-1252: byte 0x80 is the euro sign there, but a control character in ISO-8859-1.
// The "&amp;" row shows that escaping is not idempotent, so text must pass through it exactly
// once.
TEST(XmlEscape, ReplacesTheFiveCharactersAndConvertsToUtf8)
{
    struct Case
    {
        const char *name;
        QByteArray ansi;
        QByteArray utf8;
    };
    const Case cases[] = {
        {"plain", "abc", "abc"},
        {"less-than", "<", "&lt;"},
        {"all five", "\"&'<>", "&quot;&amp;&apos;&lt;&gt;"},
        {"umlaut gives two bytes", "\xE4", "\xC3\xA4"},
        {"euro sign of windows-1252", "\x80", "\xE2\x82\xAC"},
        {"an entity is escaped again", "&amp;", "&amp;amp;"},
        {"empty", "", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(XmlEscape(c.ansi), c.utf8) << c.name;
}

// ---- XSLT ----

namespace {

// Not complete by itself: it uses $imagesPerLine without defining it, so each test adds that
// variable under the root before compiling. It also has no template for "gallery" elements.
const QByteArray kStylesheet =
    "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">\n"
    "  <xsl:output method=\"html\" encoding=\"ISO-8859-1\"\n"
    "              doctype-public=\"-//W3C//DTD HTML 4.01 Transitional//EN\"/>\n"
    "  <xsl:template match=\"/orvena\">\n"
    "    <html><body><p><xsl:value-of select=\"$imagesPerLine\"/></p>"
    "<xsl:apply-templates select=\"gallery\"/></body></html>\n"
    "  </xsl:template>\n"
    "</xsl:stylesheet>\n";

// Supplies the "gallery" template. The variable is there to be passed over, since the copying loop
// looks for "template" elements only.
const QByteArray kInclude =
    "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">\n"
    "  <xsl:variable name=\"notCopied\" select=\"1\"/>\n"
    "  <xsl:template match=\"gallery\"><h1><xsl:value-of select=\"title\"/></h1></xsl:template>\n"
    "</xsl:stylesheet>\n";

} // namespace

TEST_F(XmlWrapperTest, StylesheetWithAddedVariableAndIncludedTemplateTransformsAPage)
{
    // The page as the gallery builds it.
    DocumentPtr page(NewXmlDocument());
    ZXmlNode root = NewDocElement(page.get(), "orvena");
    SetRootElement(page.get(), root);
    ZXmlNode gallery = AddChildElement(root, "gallery");
    AddTextElement(gallery, "title", XmlEscape(StringToCp1252(QStringLiteral("Größe & Co"))));

    // The stylesheet with a variable under its root and the templates of an include file.
    ZXmlDocument styleDocument = ParseXmlFile(write(QStringLiteral("page.xsl"), kStylesheet));
    ASSERT_TRUE(styleDocument);
    ZXmlNode styleRoot = GetRootElement(styleDocument);
    // All changes to the style document have to come before ParseStylesheetDoc, which compiles the
    // tree as it stands at that moment.
    ZXmlNode variable = AddTextElement(styleRoot, "variable", "4");
    AddAttribute(variable, "name", "imagesPerLine");
    {
        // Freed at the end of this block, before the stylesheet is compiled, which works because
        // the templates are copied and not moved.
        DocumentPtr include(ParseXmlFile(write(QStringLiteral("include.xsl"), kInclude)));
        ASSERT_TRUE(include);
        // The walk continues from the original template, not from its copy, so it stays within the
        // include document.
        for (ZXmlNode t = FindChildElement(GetRootElement(include.get()), "template"); t;
             t = FindNextElement(t, "template"))
            AddChildNode(styleRoot, CopyXmlNode(t, true));
    }
    StylesheetPtr stylesheet(ParseStylesheetDoc(styleDocument));
    ASSERT_TRUE(stylesheet);

    DocumentPtr result(ApplyStylesheet(stylesheet.get(), page.get()));
    ASSERT_TRUE(result);
    const QString file = path(QStringLiteral("index.html"));
    // The last two arguments are whether to leave out the doctype and the compression level, with
    // 0 for a plain file.
    const int written = SaveXsltResult(file, result.get(), stylesheet.get(), false, 0);
    const QByteArray bytes = read(QStringLiteral("index.html"));
    EXPECT_EQ(written, bytes.size());
    // The added element became an XSLT variable because it took the root's namespace.
    EXPECT_TRUE(bytes.contains("<p>4</p>"));
    // F6 and DF are single bytes because the stylesheet's xsl:output asks for ISO-8859-1. The save
    // call itself names no encoding.
    EXPECT_TRUE(bytes.contains("<h1>Gr\xF6\xDF" "e &amp; Co</h1>")) << bytes.constData();
    EXPECT_TRUE(bytes.startsWith("<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">"));
}

TEST_F(XmlWrapperTest, DoctypeIsLeftOutOnlyForTheOneSave)
{
    // The comment ahead of the page element gives the result another top-level node, so a doctype
    // put back in a different place among them would make the third save differ from the first.
    const QByteArray xmlStylesheet =
        "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">\n"
        "  <xsl:output method=\"xml\" encoding=\"UTF-8\" doctype-system=\"page.dtd\"/>\n"
        "  <xsl:template match=\"/\"><!--first--><page><xsl:value-of select=\"/r\"/></page></xsl:template>\n"
        "</xsl:stylesheet>\n";
    struct Case
    {
        const char *name;
        QByteArray stylesheet;
    };
    const Case cases[] = {{"html output", kStylesheet}, {"xml output", xmlStylesheet}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ZXmlDocument styleDocument = ParseXmlFile(write(QStringLiteral("s.xsl"), c.stylesheet));
        ASSERT_TRUE(styleDocument);
        // Only the HTML stylesheet uses this variable; in the other one it does no harm.
        AddAttribute(AddTextElement(GetRootElement(styleDocument), "variable", "4"), "name", "imagesPerLine");
        StylesheetPtr stylesheet(ParseStylesheetDoc(styleDocument));
        ASSERT_TRUE(stylesheet);
        DocumentPtr input = parse("<orvena><r>x</r></orvena>");
        DocumentPtr result(ApplyStylesheet(stylesheet.get(), input.get()));
        ASSERT_TRUE(result);

        // The same result tree is saved three times, and only the middle save leaves the doctype
        // out.
        ASSERT_GT(SaveXsltResult(path(QStringLiteral("with.out")), result.get(), stylesheet.get(), false, 0), 0);
        ASSERT_GT(SaveXsltResult(path(QStringLiteral("without.out")), result.get(), stylesheet.get(), true, 0), 0);
        ASSERT_GT(SaveXsltResult(path(QStringLiteral("again.out")), result.get(), stylesheet.get(), false, 0), 0);
        const QByteArray with = read(QStringLiteral("with.out"));
        const QByteArray without = read(QStringLiteral("without.out"));
        EXPECT_TRUE(with.contains("<!DOCTYPE"));
        EXPECT_FALSE(without.contains("<!DOCTYPE"));
        // Needed because read() gives an empty array for a missing file, which would pass the
        // check above.
        EXPECT_FALSE(without.isEmpty());
        // Put back where it was: the next save is the first one again.
        EXPECT_EQ(read(QStringLiteral("again.out")), with);
    }
}

TEST_F(XmlWrapperTest, CompressedResultIsGzip)
{
    ZXmlDocument styleDocument = ParseXmlFile(write(QStringLiteral("s.xsl"), kStylesheet));
    ASSERT_TRUE(styleDocument);
    AddAttribute(AddTextElement(GetRootElement(styleDocument), "variable", "4"), "name", "imagesPerLine");
    StylesheetPtr stylesheet(ParseStylesheetDoc(styleDocument));
    ASSERT_TRUE(stylesheet);
    DocumentPtr input = parse("<orvena/>");
    DocumentPtr result(ApplyStylesheet(stylesheet.get(), input.get()));
    ASSERT_TRUE(result);
    // Compared with -1 only. The "%20" in the name checks that this save, too, takes percent signs
    // literally.
    ASSERT_NE(SaveXsltResult(path(QStringLiteral("page%20.html.gz")), result.get(), stylesheet.get(), false, 9), -1);
    // 1F 8B are the two bytes every gzip file begins with.
    EXPECT_TRUE(read(QStringLiteral("page%20.html.gz")).startsWith("\x1F\x8B"));
    EXPECT_EQ(SaveXsltResult(path(QStringLiteral("no/folder/x.html")), result.get(), stylesheet.get(), false, 0), -1);
}

TEST_F(XmlWrapperTest, DocumentThatIsNoStylesheetDoesNotCompile)
{
    // The stylesheet takes the document over on failure too; a leak or a double free here
    // shows under a memory checker.
    EXPECT_EQ(ParseStylesheetDoc(ParseXmlFile(write(QStringLiteral("n.xsl"), "<not-xslt/>"))), nullptr);
    // Null passes through as null, so the result of a failed ParseXmlFile can be handed straight
    // on, as the nested calls in these tests do.
    EXPECT_EQ(ParseStylesheetDoc(nullptr), nullptr);
    EXPECT_EQ(ApplyStylesheet(nullptr, nullptr), nullptr);
}

// ---- what a document or stylesheet must not reach ----

TEST_F(XmlWrapperTest, ExternalEntitiesAndDtdsAreNotLoaded)
{
    // Both files lie beside "in.xml" under the names the document uses, so a parser that did load
    // them would find them.
    write(QStringLiteral("secret.txt"), "SECRET");
    write(QStringLiteral("defaults.dtd"), "<!ATTLIST r a CDATA \"fromdtd\">\n<!ENTITY inner \"INNER\">");
    DocumentPtr document = parse("<!DOCTYPE r SYSTEM \"defaults.dtd\" [\n"
                                 "  <!ENTITY ext SYSTEM \"secret.txt\">\n"
                                 "]>\n<r>&ext;</r>");
    ASSERT_TRUE(document);
    ZXmlNode root = GetRootElement(document.get());
    // The reference stays in the tree as a node of its own, so the element has no text child.
    EXPECT_EQ(GetNodeText(root), QByteArray());
    EXPECT_EQ(GetAttribute(root, "a"), QByteArray()); // the external DTD was not read

    ASSERT_GT(SaveXmlFile(path(QStringLiteral("saved.xml")), document.get(), "UTF-8"), 0);
    const QByteArray saved = read(QStringLiteral("saved.xml"));
    // The reference is written back by name. Loading and saving a document therefore loses
    // nothing, even though its entity was not resolved.
    EXPECT_TRUE(saved.contains("<r>&ext;</r>"));
    EXPECT_FALSE(saved.contains("SECRET"));
}

TEST_F(XmlWrapperTest, EntitiesAreSubstitutedOnlyWhenTheCallerAsks)
{
    write(QStringLiteral("secret.txt"), "LOCAL");
    const QByteArray content = "<!DOCTYPE r [\n  <!ENTITY ext SYSTEM \"secret.txt\">\n"
                               "  <!ENTITY word \"WORD\">\n]>\n<r>&word; &ext;</r>";
    DocumentPtr asked = parse(content, xpoSubstituteEntities);
    ASSERT_TRUE(asked);
    // With the option, internal and external entities are both replaced, local files included.
    // Callers should ask for it only where that is wanted.
    EXPECT_EQ(GetNodeText(GetRootElement(asked.get())), "WORD LOCAL");
    DocumentPtr notAsked = parse(content);
    ASSERT_TRUE(notAsked);
    // Here the only text child is the blank between the two references, and trimming leaves
    // nothing of it.
    EXPECT_EQ(GetNodeText(GetRootElement(notAsked.get())), QByteArray());
}

// Guards the network test below: the listener does see a parser that is allowed to fetch.
TEST_F(XmlWrapperTest, LoopbackListenerSeesAFetchingParser)
{
    LoopbackListener listener;
    const QByteArray content = "<!DOCTYPE r SYSTEM \"" + listener.url("x.dtd") + "\"><r/>";
    // Calls libxml2 directly, past the wrapper, and asks for the DTD without forbidding network
    // access.
    xmlDocPtr document = xmlReadMemory(content.constData(), int(content.size()), "mem.xml", nullptr,
                                       XML_PARSE_DTDLOAD | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    FreeXmlDocument(document);
    EXPECT_EQ(listener.connections(), 1);
}

TEST_F(XmlWrapperTest, NetworkIsNeverReachedEvenWhenEntitiesAreSubstituted)
{
    LoopbackListener listener;
    // Two baits, one for the external DTD and one for an entity used in the content, so a fetch by
    // either route would be counted.
    const QByteArray content = "<!DOCTYPE r SYSTEM \"" + listener.url("x.dtd") + "\" [\n"
                               "  <!ENTITY net SYSTEM \"" + listener.url("e.txt") + "\">\n]>\n<r>&net;</r>";
    // The documents are kept but not examined; only the number of connections matters here.
    DocumentPtr plain = parse(content);
    DocumentPtr substituted = parse(content, xpoSubstituteEntities | xpoNoBlanks);
    EXPECT_EQ(listener.connections(), 0);
}

TEST_F(XmlWrapperTest, StylesheetReadsNoNetworkAndWritesNoFile)
{
    LoopbackListener listener;
    const QString written = path(QStringLiteral("written.txt"));
    // Two baits again: document() would fetch from the listener, and xsl:document would create a
    // file on disk.
    const QByteArray transform =
        "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">\n"
        "  <xsl:template match=\"/\"><out><xsl:copy-of select=\"document('" + listener.url("d.xml") + "')\"/>"
        "<xsl:document href=\"" + written.toUtf8() + "\" method=\"text\">written</xsl:document>"
        "</out></xsl:template>\n</xsl:stylesheet>\n";
    StylesheetPtr stylesheet(ParseStylesheetDoc(ParseXmlFile(write(QStringLiteral("t.xsl"), transform))));
    // Compiling has to succeed, because both are refused only while the stylesheet is applied.
    ASSERT_TRUE(stylesheet);
    DocumentPtr input = parse("<r/>");
    DocumentPtr result(ApplyStylesheet(stylesheet.get(), input.get()));
    EXPECT_FALSE(QFile::exists(written));

    const QByteArray importing =
        "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">\n"
        "  <xsl:import href=\"" + listener.url("i.xsl") + "\"/>\n</xsl:stylesheet>\n";
    // An import is loaded during compilation, so here the refusal already shows as a null
    // stylesheet.
    EXPECT_EQ(ParseStylesheetDoc(ParseXmlFile(write(QStringLiteral("i.xsl"), importing))), nullptr);
    EXPECT_EQ(listener.connections(), 0);
}

TEST_F(XmlWrapperTest, StylesheetMayImportAndReadLocalFiles)
{
    // The counterpart to the test above: what is closed to the network stays open for local files.
    // The top stylesheet has no template of its own, so the text "local" can only come through the
    // import and then through document().
    write(QStringLiteral("data.xml"), "<d>local</d>");
    write(QStringLiteral("base.xsl"),
          "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">\n"
          "  <xsl:template match=\"/\"><out><xsl:value-of select=\"document('data.xml')/d\"/></out></xsl:template>\n"
          "</xsl:stylesheet>\n");
    const QByteArray importing =
        "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">\n"
        "  <xsl:import href=\"base.xsl\"/>\n</xsl:stylesheet>\n";
    StylesheetPtr stylesheet(ParseStylesheetDoc(ParseXmlFile(write(QStringLiteral("top.xsl"), importing))));
    ASSERT_TRUE(stylesheet);
    DocumentPtr input = parse("<r/>");
    DocumentPtr result(ApplyStylesheet(stylesheet.get(), input.get()));
    ASSERT_TRUE(result);
    EXPECT_EQ(GetNodeText(GetRootElement(result.get())), "local");
}

// libxslt reads document() files with entity expansion and DTD loading unless told otherwise.
TEST_F(XmlWrapperTest, DocumentsReadByAStylesheetAreParsedWithTheSameCare)
{
    write(QStringLiteral("secret.txt"), "SECRET");
    write(QStringLiteral("defaults.dtd"), "<!ATTLIST d a CDATA \"fromdtd\">");
    write(QStringLiteral("data.xml"), "<!DOCTYPE d SYSTEM \"defaults.dtd\" [\n"
                                      "  <!ENTITY ext SYSTEM \"secret.txt\">\n]>\n<d>[&ext;]</d>");
    // The attribute "a" is absent from data.xml itself, so the value in braces is empty unless the
    // DTD supplied its default.
    const QByteArray transform =
        "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">\n"
        "  <xsl:template match=\"/\"><out a=\"{document('data.xml')/d/@a}\">"
        "<xsl:value-of select=\"document('data.xml')/d\"/></out></xsl:template>\n</xsl:stylesheet>\n";
    StylesheetPtr stylesheet(ParseStylesheetDoc(ParseXmlFile(write(QStringLiteral("t.xsl"), transform))));
    ASSERT_TRUE(stylesheet);
    DocumentPtr input = parse("<r/>");
    DocumentPtr result(ApplyStylesheet(stylesheet.get(), input.get()));
    ASSERT_TRUE(result);
    ZXmlNode out = GetRootElement(result.get());
    // The brackets prove that data.xml was read and that just the entity between them came to
    // nothing. An empty text alone could also mean that the file was not opened.
    EXPECT_EQ(GetNodeText(out), "[]");
    EXPECT_EQ(GetAttribute(out, "a"), QByteArray());
}
