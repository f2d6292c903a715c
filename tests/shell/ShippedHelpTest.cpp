// The help names menu entries as "Menu › Entry…" in bold; a path that the shipped main menu does
// not have sends a new user looking for something that is not there.
#include <QFile>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace shippedhelp {

// One entry of the main menu with what lies below it; captions without their "&" and with "..."
// written as the help writes it.
struct ZMenuNode
{
    QString Caption;
    std::vector<std::unique_ptr<ZMenuNode>> Children;

    const ZMenuNode *Child(const QString &caption) const
    {
        for (const auto &child : Children)
            if (child->Caption == caption)
                return child.get();
        return nullptr;
    }
};

QString ShownCaption(QString caption)
{
    caption.remove(QLatin1Char('&'));
    caption.replace(QStringLiteral("..."), QStringLiteral("…"));
    return caption.trimmed();
}

// The main menu of the shipped definition file ("appmenu" "factory", menu "Main").
std::unique_ptr<ZMenuNode> ShippedMainMenu()
{
    auto root = std::make_unique<ZMenuNode>();
    QFile file(QStringLiteral(ORVENA_SOURCE_DIR "/resources/orvena.xml"));
    if (!file.open(QIODevice::ReadOnly))
        return root;
    QXmlStreamReader xml(&file);
    std::vector<ZMenuNode *> open;
    bool inMain = false;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            if (xml.name() == QLatin1String("menu") && xml.attributes().value(QStringLiteral("id")) == QLatin1String("Main")) {
                inMain = true;
                open.assign(1, root.get());
            } else if (inMain && (xml.name() == QLatin1String("submenu") || xml.name() == QLatin1String("item"))) {
                auto node = std::make_unique<ZMenuNode>();
                node->Caption = ShownCaption(xml.attributes().value(QStringLiteral("caption")).toString());
                ZMenuNode *made = node.get();
                open.back()->Children.push_back(std::move(node));
                open.push_back(made);
            }
        } else if (token == QXmlStreamReader::EndElement && inMain) {
            if (xml.name() == QLatin1String("menu"))
                inMain = false;
            else if (open.size() > 1)
                open.pop_back();
        }
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return root;
}

// Every bold text of the help that is a menu path.
QStringList HelpMenuPaths()
{
    QFile file(QStringLiteral(ORVENA_SOURCE_DIR "/resources/help/index.html"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QString help = QString::fromUtf8(file.readAll());
    static const QRegularExpression bold(QStringLiteral("<b>([^<]*›[^<]*)</b>"));
    QStringList paths;
    for (auto it = bold.globalMatch(help); it.hasNext();)
        paths.append(it.next().captured(1).simplified());
    return paths;
}

TEST(ShippedHelpTest, EveryMenuPathTheHelpNamesIsInTheMainMenu)
{
    const std::unique_ptr<ZMenuNode> menu = ShippedMainMenu();
    ASSERT_GT(menu->Children.size(), 5u) << "no main menu read from orvena.xml";
    const QStringList paths = HelpMenuPaths();
    ASSERT_GE(paths.size(), 5) << "no menu path found in the help";
    for (const QString &path : paths) {
        const ZMenuNode *node = menu.get();
        for (const QString &step : path.split(QStringLiteral("›"))) {
            node = node->Child(step.trimmed());
            if (!node)
                break;
        }
        EXPECT_NE(node, nullptr) << "the help names \"" << path.toStdString() << "\", which the main menu lacks";
        if (node) {
            EXPECT_TRUE(node->Children.empty()) << "\"" << path.toStdString() << "\" names a submenu, not an entry";
        }
    }
}

// The path test reads only what it recognises; a help that wrote its paths another way would pass
// it unread.
TEST(ShippedHelpTest, TheHelpWritesMenuPathsWithTheSeparatorTheCheckReads)
{
    QFile file(QStringLiteral(ORVENA_SOURCE_DIR "/resources/help/index.html"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString help = QString::fromUtf8(file.readAll());
    for (const char *other : {" &gt; ", " -&gt; ", " → ", " » "}) {
        static const QRegularExpression bold(QStringLiteral("<b>([^<]*)</b>"));
        for (auto it = bold.globalMatch(help); it.hasNext();) {
            const QString text = it.next().captured(1);
            EXPECT_FALSE(text.contains(QString::fromUtf8(other)))
                << "\"" << text.toStdString() << "\" looks like a menu path written with \"" << other << "\"";
        }
    }
}

} // namespace shippedhelp
