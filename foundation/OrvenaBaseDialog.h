#pragma once
// Base of every dialog: caption and component texts come from the language file, looked up
// under the form's name and each component's objectName. Forms are built with German
// placeholder texts; what the user sees is always the language file's text.
#include <QDialog>
#include <QKeySequence>
#include <QList>
#include <QString>
#include <functional>
#include <utility>

class QAction;
class QLabel;

class QObject;
class QWidget;

// Sets the form's caption and the texts of its named components from the language file,
// with the form's objectName as context. Docked windows, which are no dialogs, call this.
void TranslateForm(QWidget *form);
// The property (a QStringList) in which TranslateForm leaves the items of the form that have no
// language line and so kept their designed text.
inline constexpr char kFormTextsKeptProperty[] = "OrvenaFormTextsKept";
// The rules for one component of the form named formName.
void TranslateComponent(const QString &formName, QObject *component);

class TDlgOrvena : public QDialog
{
    Q_OBJECT
public:
    // formName becomes the objectName: the context of the form's texts.
    explicit TDlgOrvena(const QString &formName, QWidget *parent = nullptr);

    // Translates the caption and every named component, once per instance. It must run after
    // the most derived constructor has built all components, hence create() below.
    void translate();
    void TranslateComponent(QObject *component);

    // A form docked into the main window is no window: Escape would hide it for good, and
    // nothing the user can do short of a restart shows it again.
    void reject() override;

    // Constructs a form and translates it, as every entry routine creates its dialog.
    template <class T, class... Args>
    static T *create(Args &&...args)
    {
        T *form = new T(std::forward<Args>(args)...);
        form->translate();
        return form;
    }

protected:
    // Whether translate() has run: a form that makes components later translates them then.
    bool Translated() const { return m_translated; }

private:
    bool m_translated = false;
};

// A named action of the form with its text, hint and shortcuts; it runs execute only while it
// is enabled, so neither its shortcut nor a trigger from elsewhere passes a disabled action.
QAction *NewFormAction(QWidget *form, const char *name, const QString &text, const QString &hint,
                       const QList<QKeySequence> &keys, const std::function<void()> &execute);
// A label of the form under its component name, so that the translation finds it.
QLabel *NewFormLabel(QWidget *parent, const char *name, const QString &text);
