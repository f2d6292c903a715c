/*
 * Tests how a form's designed texts are replaced by entries from a language file. Before each test
 * the fixture builds a language file from an inline text source, loads it for the program as a
 * whole and only then creates the form, so tests start from a form that is already translated.
 * Matching goes by form name plus object name, which is why the form built here names its
 * components exactly as the source spells them. Some components have no entry, or one that must be
 * ignored, so the tests also cover texts that have to stay. Teardown destroys the form first and
 * then releases the loaded language data.
 */
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDockWidget>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <functional>
#include <gtest/gtest.h>

#include "Language.h"
#include "LanguageSource.h"
#include "OrvenaBaseDialog.h"

namespace {

// Each line holds form name, component key and text. A key is the object name, optionally followed
// by __hint__, __category__ or an item index such as __0__. Entries reading "darf nicht
// erscheinen" belong to components whose own entry must be ignored; if that text turns up on the
// form, a rule was broken. Label2, Memo1, Mnu_Close and Tb_Print have no line on purpose, and
// adding one would defeat the cases that expect their designed text.
const char kSource[] =
    "DlgTestForm,Caption,\"Test-Formular\"\n"
    "DlgTestForm,Label1,Beschriftung\n"
    "DlgTestForm,Label1__hint__,\"Hinweis zur Beschriftung\"\n"
    "DlgTestForm,Lbl_Data_,\"darf nicht erscheinen\"\n"
    "DlgTestForm,Edit1,\"darf nicht erscheinen\"\n"
    "DlgTestForm,CheckBox1,\"Ankreuzen\"\n"
    "DlgTestForm,Btn_OK,OK\n"
    "DlgTestForm,Btn_OK__hint__,Übernehmen\n"
    "DlgTestForm,Btn_Linked,\"darf nicht erscheinen\"\n"
    "DlgTestForm,RadioGroup1,Auswahl\n"
    "DlgTestForm,RadioGroup1__0__,Erste\n"
    "DlgTestForm,RadioGroup1__1__,Zweite\n"
    "DlgTestForm,GroupBox1,Rahmen\n"
    "DlgTestForm,GroupBox1__hint__,Rahmenhinweis\n"
    "DlgTestForm,ComboBox1__0__,Eins\n"
    "DlgTestForm,ComboBox1__1__,Zwei\n"
    "DlgTestForm,PageControl1,\"darf nicht erscheinen\"\n"
    "DlgTestForm,TabSheet1,Allgemein\n"
    "DlgTestForm,TabSheet2,Erweitert\n"
    "DlgTestForm,TabSheet2__hint__,\"Weitere Einstellungen\"\n"
    "DlgTestForm,Act_Save,Speichern\n"
    "DlgTestForm,Act_Save__hint__,\"Speichert die Änderungen\"\n"
    "DlgTestForm,Act_Save__category__,Datei\n"
    "DlgTestForm,Mnu_File,Datei\n"
    "DlgTestForm,Mnu_Open,Öffnen\n"
    "DlgTestForm,Mnu_Open__hint__,\"Öffnet eine Datei\"\n"
    "DlgTestForm,ListView1__0__,Name\n"
    "DlgTestForm,Memo2,\"Zeile eins#10Zeile zwei\"\n"
    "DlgTestForm,DockPanel1,Vorschau\n"
    "DlgTestForm,Tb_Find,Suchen\n";

// A form as the program builds them: German placeholder texts, every component named.
class TDlgTestForm : public TDlgOrvena
{
public:
    explicit TDlgTestForm(QWidget *parent = nullptr)
        : TDlgOrvena(QStringLiteral("DlgTestForm"), parent)
    {
        // "Entwurf" marks a text that the language file should replace. Where it survives, as on
        // Label2 and Memo1, the source has no line for it.
        setWindowTitle(QStringLiteral("Entwurf"));
        auto *layout = new QVBoxLayout(this);
        // The object name is the lookup key, so a component added without it could not be matched
        // to a line. Adding to the layout also makes the form the widget's parent, which then
        // deletes it.
        auto add = [&](QWidget *w, const char *name) {
            w->setObjectName(QString::fromLatin1(name));
            layout->addWidget(w);
        };
        add(Label1 = new QLabel(QStringLiteral("Entwurf")), "Label1");
        add(Label2 = new QLabel(QStringLiteral("Entwurf")), "Label2");
        add(Lbl_Data_ = new QLabel(QStringLiteral("Daten")), "Lbl_Data_");
        add(Edit1 = new QLineEdit(QStringLiteral("Eingabe")), "Edit1");
        add(CheckBox1 = new QCheckBox(QStringLiteral("Entwurf")), "CheckBox1");
        add(Btn_OK = new QPushButton(QStringLiteral("Entwurf")), "Btn_OK");

        add(RadioGroup1 = new QGroupBox(QStringLiteral("Entwurf")), "RadioGroup1");
        auto *radios = new QVBoxLayout(RadioGroup1);
        // The buttons get no object names; their texts are found through the group's name and
        // their position. With three buttons and lines for 0 and 1 only, the third has to keep
        // "Eintrag".
        for (int i = 0; i < 3; ++i)
            radios->addWidget(new QRadioButton(QStringLiteral("Eintrag"), RadioGroup1));
        add(GroupBox1 = new QGroupBox(QStringLiteral("Entwurf")), "GroupBox1");

        // Filled as a creation handler would: three items, the file has texts for two.
        add(ComboBox1 = new QComboBox, "ComboBox1");
        ComboBox1->addItems({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});

        add(PageControl1 = new QTabWidget, "PageControl1");
        TabSheet1 = new QWidget;
        TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
        TabSheet2 = new QWidget;
        TabSheet2->setObjectName(QStringLiteral("TabSheet2"));
        PageControl1->addTab(TabSheet1, QStringLiteral("Seite 1"));
        PageControl1->addTab(TabSheet2, QStringLiteral("Seite 2"));
        // Leaves the second page current on purpose. Without this the index would be 0 anyway, and
        // the test for opening on the first page would prove nothing.
        PageControl1->setCurrentIndex(1);

        Act_Save = new QAction(QStringLiteral("Entwurf"), this);
        Act_Save->setObjectName(QStringLiteral("Act_Save"));
        add(Btn_Linked = new QToolButton, "Btn_Linked");
        // From here on the button takes its text from the action and follows its changes. It
        // should therefore end up with "Speichern" from Act_Save and not with the entry under its
        // own name.
        Btn_Linked->setDefaultAction(Act_Save);

        Mnu_File = new QMenu(QStringLiteral("Entwurf"), this);
        Mnu_File->setObjectName(QStringLiteral("Mnu_File"));
        Mnu_Open = Mnu_File->addAction(QStringLiteral("Entwurf"));
        Mnu_Open->setObjectName(QStringLiteral("Mnu_Open"));
        Mnu_Close = Mnu_File->addAction(QStringLiteral("Schließen"));
        Mnu_Close->setObjectName(QStringLiteral("Mnu_Close"));

        add(ListView1 = new QTreeWidget, "ListView1");
        // Two columns against a single line, ListView1__0__: column 0 becomes "Name" and column 1
        // stays "Spalte 2".
        ListView1->setHeaderLabels({QStringLiteral("Spalte 1"), QStringLiteral("Spalte 2")});

        add(Memo1 = new QPlainTextEdit(QStringLiteral("Entwurf")), "Memo1");
        add(Memo2 = new QPlainTextEdit(QStringLiteral("Entwurf")), "Memo2");
        add(DockPanel1 = new QDockWidget(QStringLiteral("Entwurf")), "DockPanel1");

        add(ToolBar1 = new QToolBar, "ToolBar1");
        Tb_Print = new QToolButton;
        Tb_Print->setObjectName(QStringLiteral("Tb_Print"));
        Tb_Print->setText(QStringLiteral("Drucken"));
        // Text and hint are both set by design and neither has a line, so this button shows that a
        // missing entry does not blank either of them.
        Tb_Print->setToolTip(QStringLiteral("Druckt"));
        ToolBar1->addWidget(Tb_Print);
        Tb_Find = new QToolButton;
        Tb_Find->setObjectName(QStringLiteral("Tb_Find"));
        Tb_Find->setText(QStringLiteral("Entwurf"));
        ToolBar1->addWidget(Tb_Find);
    }

    // These pointers own nothing. The components belong to the form through Qt's parent chain and
    // are valid only as long as it lives.
    QLabel *Label1, *Label2, *Lbl_Data_;
    QLineEdit *Edit1;
    QCheckBox *CheckBox1;
    QPushButton *Btn_OK;
    QGroupBox *RadioGroup1, *GroupBox1;
    QComboBox *ComboBox1;
    QTabWidget *PageControl1;
    QWidget *TabSheet1, *TabSheet2;
    QAction *Act_Save;
    QToolButton *Btn_Linked;
    QMenu *Mnu_File;
    QAction *Mnu_Open, *Mnu_Close;
    QTreeWidget *ListView1;
    QPlainTextEdit *Memo1, *Memo2;
    QDockWidget *DockPanel1;
    QToolBar *ToolBar1;
    QToolButton *Tb_Print, *Tb_Find;
};

class BaseDialog : public ::testing::Test
{
protected:
    // A failed ASSERT here ends the setup and skips the test body, so no test runs with m_form
    // still null.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        QByteArray lng;
        QString error;
        ASSERT_TRUE(BuildLanguageFile(kSource, lng, error)) << error.toStdString();
        QFile file(m_dir.filePath(QStringLiteral("orvena.lng")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(lng);
        // Closing flushes the buffered bytes; the loader opens the file by name and could
        // otherwise read it incomplete.
        file.close();
        ASSERT_TRUE(LoadLanguageFileFrom(file.fileName()));
        // The language file must be loaded by now, because the tests expect translated texts as
        // soon as create returns. The base constructor could not translate them, since it runs
        // before the derived constructor has made any component.
        m_form.reset(TDlgOrvena::create<TDlgTestForm>());
    }
    // Also runs after a failed SetUp, where resetting the empty pointer does nothing.
    void TearDown() override
    {
        m_form.reset();
        FreeLanguageFile();
    }

    // Every test has its own fixture object and so its own directory, which is removed together
    // with it.
    QTemporaryDir m_dir;
    std::unique_ptr<TDlgTestForm> m_form;
};

// Finds a radio button by position, since the buttons have no names. Qt lists children in the
// order they were added, so i matches the index in the language key; it must be below the number
// of buttons, here 0 to 2.
QRadioButton *RadioItem(QGroupBox *box, int i)
{
    return box->findChildren<QRadioButton *>().at(i);
}

} // namespace

TEST_F(BaseDialog, TextsComeFromTheLanguageFileByFormAndComponentName)
{
    TDlgTestForm &f = *m_form;
    struct Case
    {
        const char *name;
        // Reads the text only when the loop reaches the case, so the getter runs inside that
        // case's trace.
        std::function<QString()> actual;
        const char *expected;
    };
    // A case either expects the text from the source or, where the line is missing or must be
    // ignored, the designed one. Lbl_Data_ has a line but ends in an underscore, so "Daten" stays.
    // In Memo2 the sequence #10 in the source has to arrive as a line break.
    const Case cases[] = {
        {"caption", [&] { return f.windowTitle(); }, "Test-Formular"},
        {"label", [&] { return f.Label1->text(); }, "Beschriftung"},
        {"label hint", [&] { return f.Label1->toolTip(); }, "Hinweis zur Beschriftung"},
        {"label without a line keeps its designed text", [&] { return f.Label2->text(); }, "Entwurf"},
        {"trailing underscore keeps its designed text", [&] { return f.Lbl_Data_->text(); }, "Daten"},
        {"edits are not translated", [&] { return f.Edit1->text(); }, "Eingabe"},
        {"check box", [&] { return f.CheckBox1->text(); }, "Ankreuzen"},
        {"button", [&] { return f.Btn_OK->text(); }, "OK"},
        {"button hint", [&] { return f.Btn_OK->toolTip(); }, "Übernehmen"},
        {"radio group caption", [&] { return f.RadioGroup1->title(); }, "Auswahl"},
        {"radio group item 0", [&] { return RadioItem(f.RadioGroup1, 0)->text(); }, "Erste"},
        {"radio group item 1", [&] { return RadioItem(f.RadioGroup1, 1)->text(); }, "Zweite"},
        {"radio group item without a line keeps its text", [&] { return RadioItem(f.RadioGroup1, 2)->text(); }, "Eintrag"},
        {"group box", [&] { return f.GroupBox1->title(); }, "Rahmen"},
        {"group box hint", [&] { return f.GroupBox1->toolTip(); }, "Rahmenhinweis"},
        {"combo item 0", [&] { return f.ComboBox1->itemText(0); }, "Eins"},
        {"combo item 1", [&] { return f.ComboBox1->itemText(1); }, "Zwei"},
        {"combo item filled at creation without a line keeps its text", [&] { return f.ComboBox1->itemText(2); }, "c"},
        {"tab sheet caption", [&] { return f.PageControl1->tabText(0); }, "Allgemein"},
        {"second tab sheet caption", [&] { return f.PageControl1->tabText(1); }, "Erweitert"},
        {"tab sheet hint", [&] { return f.PageControl1->tabToolTip(1); }, "Weitere Einstellungen"},
        {"action caption", [&] { return f.Act_Save->text(); }, "Speichern"},
        {"action hint", [&] { return f.Act_Save->toolTip(); }, "Speichert die Änderungen"},
        {"action category", [&] { return f.Act_Save->property("category").toString(); }, "Datei"},
        {"control linked to an action shows the action's text", [&] { return f.Btn_Linked->text(); }, "Speichern"},
        {"menu", [&] { return f.Mnu_File->title(); }, "Datei"},
        {"menu item", [&] { return f.Mnu_Open->text(); }, "Öffnen"},
        {"menu item hint", [&] { return f.Mnu_Open->toolTip(); }, "Öffnet eine Datei"},
        {"menu item without text keeps its caption", [&] { return f.Mnu_Close->text(); }, "Schließen"},
        {"list view column", [&] { return f.ListView1->headerItem()->text(0); }, "Name"},
        {"list view column without a line keeps its header", [&] { return f.ListView1->headerItem()->text(1); }, "Spalte 2"},
        {"memo without text keeps its lines", [&] { return f.Memo1->toPlainText(); }, "Entwurf"},
        {"memo", [&] { return f.Memo2->toPlainText(); }, "Zeile eins\nZeile zwei"},
        {"dock panel", [&] { return f.DockPanel1->windowTitle(); }, "Vorschau"},
        {"tool button without text keeps caption", [&] { return f.Tb_Print->text(); }, "Drucken"},
        {"tool button without hint keeps hint", [&] { return f.Tb_Print->toolTip(); }, "Druckt"},
        {"tool button", [&] { return f.Tb_Find->text(); }, "Suchen"},
    };
    for (const Case &c : cases) {
        // Adds the case name to a failure message. As EXPECT_EQ does not stop the loop, one run
        // reports every case that differs.
        SCOPED_TRACE(c.name);
        // The expected texts contain umlauts and are decoded as UTF-8, so this file has to stay
        // saved in that encoding.
        EXPECT_EQ(c.actual(), QString::fromUtf8(c.expected));
    }
}

TEST_F(BaseDialog, PageControlOpensOnItsFirstPage)
{
    EXPECT_EQ(m_form->PageControl1->currentIndex(), 0);
}

// A designed text without a line stays; the form names it, so the shown-texts checks of every
// form can still tell the line that the language file lacks.
TEST_F(BaseDialog, TheItemsThatKeptTheirDesignedTextAreNamedOnTheForm)
{
    const QStringList kept = m_form->property(kFormTextsKeptProperty).toStringList();
    // Items are listed under the same keys the source would use. RadioGroup1 has three items and
    // lines for 0 and 1, which leaves RadioGroup1__2__.
    for (const char *item : {"Label2", "RadioGroup1__2__", "ComboBox1__2__", "ListView1__1__"})
        EXPECT_TRUE(kept.contains(QString::fromLatin1(item))) << item;
    EXPECT_FALSE(kept.contains(QStringLiteral("Label1")));
    EXPECT_FALSE(kept.contains(QStringLiteral("Caption")));
}

// Texts the program sets after creation (status texts, computed captions) must survive:
// translation runs once per form.
TEST_F(BaseDialog, TranslatesOncePerForm)
{
    m_form->Label1->setText(QStringLiteral("berechnet"));
    // This is a repeat call, as the form was translated during setup. A second pass would turn
    // "berechnet" back into "Beschriftung".
    m_form->translate();
    EXPECT_EQ(m_form->Label1->text(), QStringLiteral("berechnet"));
}

TEST_F(BaseDialog, SingleComponentByItsName)
{
    // Created after the form's own translation, so that pass never saw it. It shares its name with
    // the existing Label1 and therefore finds the same line, which shows that a single component
    // can still be translated when the form itself is done.
    auto *later = new QLabel(QStringLiteral("Entwurf"), m_form.get());
    later->setObjectName(QStringLiteral("Label1"));
    m_form->TranslateComponent(later);
    EXPECT_EQ(later->text(), QStringLiteral("Beschriftung"));
}

// Docked windows are no dialogs; they translate with the same rules under their own name.
TEST_F(BaseDialog, FormThatIsNoDialog)
{
    QWidget panel;
    // The object name stands in for the form name that a dialog passes to its base constructor.
    panel.setObjectName(QStringLiteral("DlgTestForm"));
    auto *label = new QLabel(QStringLiteral("Entwurf"), &panel);
    label->setObjectName(QStringLiteral("Label1"));
    // Without an object name there is no key to look up, so the text has to stay.
    auto *unnamed = new QLabel(QStringLiteral("ohne Namen"), &panel);
    TranslateForm(&panel);
    EXPECT_EQ(panel.windowTitle(), QStringLiteral("Test-Formular"));
    EXPECT_EQ(label->text(), QStringLiteral("Beschriftung"));
    EXPECT_EQ(unnamed->text(), QStringLiteral("ohne Namen"));
}
