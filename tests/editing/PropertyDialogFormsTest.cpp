// The property dialogs as forms: every registered kind builds the components its description
// names, with the kinds it names, and every text the user sees comes from the language file.
#include "framework/DialogRegistry.h"
#include "framework/Eigenschaften.h"
#include "FormTexts.h"
#include "Language.h"
#include "ShippedLanguage.h"
#include "records/TableRegistry.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// Builds the registered property dialogs from their type codes and holds them against the
// descriptions they are registered with. The registry is filled once before the first test and
// only read afterwards, so the tests do not depend on each other's order. One test compares names,
// widget classes, limits and add buttons, one the order of the child widgets, and one hands every
// dialog, translated and untranslated, to the text comparison. No catalogue is opened here.
class PropertyDialogForms : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { InstallPropertyDialogs(); }
};

// The casts give null for a widget of another class, which turns into false; a null widget gives
// false as well.
bool HasKind(QWidget *widget, ZControlKind kind)
{
    switch (kind) {
    case ZControlKind::Edit: return qobject_cast<QLineEdit *>(widget);
    case ZControlKind::Check: return qobject_cast<QCheckBox *>(widget);
    case ZControlKind::Number: return qobject_cast<QSpinBox *>(widget);
    case ZControlKind::RecordCombo: return qobject_cast<TRecordComboBox *>(widget);
    case ZControlKind::Memo: return qobject_cast<QPlainTextEdit *>(widget);
    // A colour control has to be an ordinary combo box, so a record combo is ruled out by the
    // second cast.
    case ZControlKind::Colour: return qobject_cast<QComboBox *>(widget) && !qobject_cast<TRecordComboBox *>(widget);
    }
    // Reached only for a value outside the listed kinds. Without a default branch the compiler can
    // point out a kind that was added but not handled here.
    return false;
}

} // namespace

TEST_F(PropertyDialogForms, EveryKindOfTheFamilyHasADialogWithItsDescribedComponents)
{
    const QStringList codes = RegisteredPropertyDialogTypes();
    // The 44 entity kinds of the family each answer with a dialog.
    EXPECT_EQ(codes.size(), 44);
    for (const QString &code : codes) {
        SCOPED_TRACE(code.toStdString());
        EXPECT_NE(TableDeclByTypeCode(code), nullptr);
        const ZDialogDesc *desc = FindPropertyDialogDesc(code);
        // An ASSERT, because the description is dereferenced from here on.
        ASSERT_NE(desc, nullptr);
        // Created without a parent, so the unique_ptr is the sole owner and deletes the dialog
        // with all its children at the end of the pass.
        std::unique_ptr<TDlgEigenschaften> dialog(CreateRegisteredDialog(code, nullptr));
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->objectName(), QString::fromLatin1(desc->FormName));
        EXPECT_TRUE(QString::fromLatin1(desc->FormName).startsWith(QLatin1String("Dlg")));

        // The base's components, under the names the texts and the members know.
        for (const char *name : {"MainPageControl", "Sheet_Allgemein", "Label_Bezeichnung", "Edit_Bezeichnung",
                                 "Sheet_Benutzerdaten", "ScrollBox_Benutzerdaten", "Action_Okay", "Action_Apply",
                                 "Action_Cancel", "dxBarManager", "Button_Okay", "Button_Apply", "Button_Cancel"})
            EXPECT_NE(dialog->findChild<QObject *>(QString::fromLatin1(name)), nullptr) << name;
        EXPECT_EQ(dialog->MainPageControl->widget(0), dialog->Sheet_Allgemein);
        EXPECT_EQ(dialog->Edit_Bezeichnung->maxLength(), 50);

        for (const ZControlDesc &control : desc->Controls) {
            const QString name = QString::fromLatin1(control.Name);
            auto *widget = dialog->findChild<QWidget *>(name);
            ASSERT_NE(widget, nullptr) << control.Name;
            EXPECT_TRUE(HasKind(widget, control.Kind)) << control.Name << " is a " << widget->metaObject()->className();
            // The dialog's own lookup by name must lead to the same widget that Qt finds among the
            // children.
            EXPECT_EQ(dialog->Control(name), widget);
            if (auto *spin = qobject_cast<QSpinBox *>(widget)) {
                EXPECT_EQ(spin->minimum(), control.Min);
                EXPECT_EQ(spin->maximum(), control.Max);
            }
            // A MaxLength of 0 means the description sets no limit, so the length is then left
            // unchecked.
            if (auto *edit = qobject_cast<QLineEdit *>(widget); edit && control.MaxLength) {
                EXPECT_EQ(edit->maxLength(), control.MaxLength);
            }
            // The name of the add button is null for a control that has none.
            if (control.AddButton) {
                auto *button = dialog->findChild<QToolButton *>(QString::fromLatin1(control.AddButton));
                ASSERT_NE(button, nullptr) << control.AddButton;
                EXPECT_EQ(button->property("tag").toInt(), control.AddTag);
            }
        }
        // This pass asks only whether each described name exists as an object of any class.
        for (const QString &name : DescribedComponentNames(*desc))
            EXPECT_NE(dialog->findChild<QObject *>(name), nullptr) << name.toStdString();
    }
}

TEST_F(PropertyDialogForms, TheComponentsOfAFormComeInTheOrderTheWiringWalks)
{
    // Loading a tray selects the location (which fills the places) before the place; the add
    // button's label and combo precede it.
    std::unique_ptr<TDlgEigenschaften> dialog(CreateRegisteredDialog(QStringLiteral("0600"), nullptr));
    ASSERT_NE(dialog, nullptr);
    QStringList order;
    // Direct children come in the order in which they were added to the sheet, so comparing
    // positions in this list compares the order in which the form was built.
    for (QWidget *widget : dialog->Sheet_Allgemein->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        order.append(widget->objectName());
    EXPECT_LT(order.indexOf(QStringLiteral("LagerOrtCombo_")), order.indexOf(QStringLiteral("LagerPlatzCombo_")));
    EXPECT_LT(order.indexOf(QStringLiteral("HawaHerstCombo_")), order.indexOf(QStringLiteral("AddHawaHerstButton")));
    EXPECT_LT(order.indexOf(QStringLiteral("Label_HawaHerstCombo")), order.indexOf(QStringLiteral("HawaHerstCombo_")));
}

TEST_F(PropertyDialogForms, EveryTextShownComesFromTheLanguageFile)
{
    // Declared first so that it outlives the building and comparing of the forms below.
    ZShippedTexts texts;
    QList<ZFormTextCase> forms;
    // Each entry can build its dialog with or without translation, so the two can be compared. The
    // code is captured by value, because the function is called after the loop variable is gone.
    for (const QString &code : RegisteredPropertyDialogTypes())
        forms.append({code, [code](bool translated) -> QWidget * {
                          return translated ? CreateRegisteredDialog(code, nullptr) : CreateUntranslatedDialog(code, nullptr);
                      }});
    // With an empty registry the comparison would have nothing to look at and would pass.
    ASSERT_FALSE(forms.isEmpty());
    ExpectFormTextsOfEach(forms);
}
