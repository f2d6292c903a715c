// The forms of the lab data and storage dialogs: their texts from the language file, the save
// boxes level with their fields, and what a role without the edit right on pictures sees.
#include "PictureDescriptionTestSupport.h"

#include "FormTexts.h"
#include "pictures/Labordaten.h"
#include "pictures/Lagerverwaltung.h"
#include "OrvenaEdit.h"

#include <QAction>
#include <QCheckBox>
#include <QTest>

#include <map>

namespace labandstorageformstest {

// Describes one form by functions, so the tests below can run the same steps on lab data and
// storage without knowing their classes.
struct ZFormCase
{
    const char *Name;
    // True builds the form through TDlgOrvena::create, false through its bare constructor; the
    // text test needs both. The caller owns the result.
    std::function<TDlgPictureForm *(bool translated)> Make;
    std::function<void(const QStringList &)> Execute;
    // The form's input and save-box panels, and each save box with the field it stands beside.
    std::function<std::pair<QWidget *, QWidget *>(TDlgPictureForm &)> Panels;
    std::function<QList<std::pair<QCheckBox *, QWidget *>>(TDlgPictureForm &)> Boxes;
};

QList<ZFormCase> FormCases()
{
    return {
        {"lab data",
         [](bool translated) -> TDlgPictureForm * {
             return translated ? TDlgOrvena::create<TDlgLabordaten>() : new TDlgLabordaten();
         },
         ExecuteLabData,
         [](TDlgPictureForm &f) {
             // The cast is unchecked: a case's functions may be given just the form that its own
             // Make or Execute produced.
             auto &d = static_cast<TDlgLabordaten &>(f);
             return std::pair<QWidget *, QWidget *>(d.Panel_InputFields, d.Panel_CheckBoxes);
         },
         [](TDlgPictureForm &f) {
             auto &d = static_cast<TDlgLabordaten &>(f);
             // The filter box is paired with the parent of Edit_FilterCyan and not with that
             // field, so its level is measured against the whole container.
             return QList<std::pair<QCheckBox *, QWidget *>>{{d.Chk_Save_PosProzess, d.Cb_PosProzess_},
                                                             {d.Chk_Save_Vergroesserung, d.Edit_Vergroesserung},
                                                             {d.Chk_Save_LabBlende, d.Edit_LabBlende},
                                                             {d.Chk_Save_LabZeit, d.Edit_LabZeit},
                                                             {d.Chk_Save_Gradation, d.Rg_Gradation},
                                                             {d.Chk_Save_Filterung, d.Edit_FilterCyan->parentWidget()}};
         }},
        {"storage",
         [](bool translated) -> TDlgPictureForm * {
             return translated ? TDlgOrvena::create<TDlgLagerverwaltung>() : new TDlgLagerverwaltung();
         },
         ExecuteStorageData,
         [](TDlgPictureForm &f) {
             auto &d = static_cast<TDlgLagerverwaltung &>(f);
             return std::pair<QWidget *, QWidget *>(d.Panel_InputFields, d.Panel_CheckBoxes);
         },
         [](TDlgPictureForm &f) {
             auto &d = static_cast<TDlgLagerverwaltung &>(f);
             return QList<std::pair<QCheckBox *, QWidget *>>{{d.Chk_Save_LagerOrt, d.Cb_LagerOrt_},
                                                             {d.Chk_Save_LagerPlatz, d.Cb_LagerPlatz_},
                                                             {d.Chk_Save_Ablage, d.Edit_Ablage}};
         }},
    };
}

class LabAndStorageForms : public PictureDescriptionTest
{
};

TEST_F(LabAndStorageForms, EveryTextOfTheDesignComesFromTheLanguageFile)
{
    QList<ZFormTextCase> forms;
    // make is copied into the lambda because the list from FormCases ends with this loop, while
    // the lambdas are called after it.
    for (const ZFormCase &c : FormCases())
        forms.append({QString::fromUtf8(c.Name), [make = c.Make](bool translated) -> QWidget * { return make(translated); }});
    ExpectFormTextsOfEach(forms);
}

TEST_F(LabAndStorageForms, EachSaveBoxStandsLevelWithItsField)
{
    for (const ZFormCase &c : FormCases()) {
        SCOPED_TRACE(c.Name);
        std::unique_ptr<TDlgPictureForm> form(c.Make(true));
        form->show();
        // The layout gives the widgets their final places when the form is shown; positions read
        // earlier would not count.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        for (const auto &[box, field] : c.Boxes(*form)) {
            SCOPED_TRACE(box->objectName().toStdString());
            // Box and field sit in different panels, so both are mapped to the form before their
            // heights are compared.
            const int boxCentre = box->mapTo(form.get(), box->rect().center()).y();
            const QRect fieldRect(field->mapTo(form.get(), QPoint(0, 0)), field->size());
            // The centre of the box has to lie within the height of the field. For a field 22 high
            // starting at 100, bottom() is 121: a centre at 110 passes, one at 125 fails.
            EXPECT_GE(boxCentre, fieldRect.top());
            EXPECT_LE(boxCentre, fieldRect.bottom());
        }
    }
}

TEST_F(LabAndStorageForms, WithoutTheEditRightThePicturesAreOnlyShown)
{
    const QString film = AddFilm(QStringLiteral("Film"));
    // One value for each form: the lab data form shows the first, the storage form the second, and
    // both are needed for the check that the values stay visible.
    const QString picture = AddPicture(film, [](ZDataRecord &p) {
        p.FieldByID(ZBild::FieldVergroesserung)->SetAsFloat(3);
        p.FieldByID(ZBild::FieldAblage)->SetAsString(QStringLiteral("B-2"));
    });
    // The widths with the edit right; without it the save boxes are gone and the form narrower.
    std::map<std::string, int> widths;
    // The order matters: the run with the right fills the widths that the run without it compares
    // against. The other way round, the map would supply 0 and no form is narrower than that.
    for (const bool edit : {true, false}) {
        GrantOnly(QStringLiteral("1000"), true, true, edit);
        for (const ZFormCase &c : FormCases()) {
            SCOPED_TRACE(std::string(c.Name) + (edit ? " with the edit right" : " without"));
            bool shown = false;
            // Set up before Execute, which opens the form and returns once it is closed. The
            // checks therefore run inside the open form, where isVisible has a meaning.
            WhenShown<TDlgPictureForm>([&](TDlgPictureForm &d) {
                shown = true;
                const auto [inputs, boxes] = c.Panels(d);
                EXPECT_EQ(d.Action_Okay->isEnabled(), edit);
                EXPECT_EQ(inputs->isEnabled(), edit);
                // The input panel is merely disabled without the right, but the save boxes
                // disappear, and that is what makes the form narrower.
                EXPECT_EQ(boxes->isVisible(), edit);
                // The values show all the same.
                const QString value = qobject_cast<TDlgLabordaten *>(&d)
                                          ? static_cast<TDlgLabordaten &>(d).Edit_Vergroesserung->text()
                                          : static_cast<TDlgLagerverwaltung &>(d).Edit_Ablage->text();
                EXPECT_FALSE(value.isEmpty());
                // The key is a std::string, so the name matches by its characters although the
                // cases are built anew in the second run.
                if (edit)
                    widths[c.Name] = d.width();
                else
                    EXPECT_LT(d.width(), widths[c.Name]);
                // Closes the form in both runs without saving, so the picture is the same for the
                // next case and Execute can return.
                d.Action_Cancel->trigger();
            });
            c.Execute({picture});
            // Without this, a form that never opened would skip all the checks above and still
            // pass.
            EXPECT_TRUE(shown);
        }
    }
}

} // namespace labandstorageformstest
