#pragma once
// Every modal question and message box of the program goes through one prompter, so the
// real one shows Qt dialogs and tests install a scripted one.
#include <QString>
#include <QStringList>

// Modal results, with the values of the framework's modal-result codes the program compares with.
enum ZModalResult : int { mrNone = 0, mrOk = 1, mrCancel = 2, mrYes = 6, mrNo = 7 };

enum class ZMessageKind { Confirmation, Error, SevereError, Information, Warning };

// Buttons of a message box, combined as flags.
enum ZMessageButton : int { mbYes = 1, mbNo = 2, mbOK = 4, mbCancel = 8 };

// What the are-you-sure dialog gave back: the button pressed and its two check boxes.
struct ZConfirmAnswer
{
    ZModalResult result = mrNo;
    bool doNotShowAgain = false; // Chk_DoNotShowAgain: always yes for this action key
    bool noPixUpdate = false;    // Chk_NoPixUpdate: do not refresh the pictures at once
};

// A choice in the program's folder and file chooser.
struct ZBrowseRequest
{
    QString Caption;       // replaces the window title when not empty
    QString StartPath;     // where the tree opens; empty: the user's documents
    QString RootFolder;    // the top of the tree; empty: the whole file system
    bool FileMode = false; // a file, not a folder, is chosen
    QString ExtensionMask; // file mode: the files listed, lower case, as "*.jpg;*.tif;"
};

// A file name to save to. The chooser asks itself before an existing file is replaced.
struct ZSaveRequest
{
    QString Caption;
    QString Filter;        // as a file dialog takes it: "Name (*.a)"
    QString DefaultSuffix; // added to a name given without an extension, without the dot
    QString StartFolder;
};

// A choice of existing files, several at once.
struct ZOpenFilesRequest
{
    QString Caption;
    QString Filter; // "Name|*.a;*.b|Name|*.c", the pairs of the program's filter texts
    QString StartFolder;
};

// A choice of one existing file, with the box that opens it read-only.
struct ZOpenFileRequest
{
    QString FormName; // the dialog's object name, which translation keys on
    QString Caption;  // empty: the file dialog's own
    QString Filter;   // pairs as in ZOpenFilesRequest
    QString StartFolder;
    bool ShowReadOnly = false; // the box "Schreibgeschützt öffnen" (Chk_ReadOnly) is shown
};

// The file chosen, empty when cancelled, and whether its read-only box was ticked.
struct ZOpenFileAnswer
{
    QString FileName;
    bool ReadOnly = false;
};

// What the record-locked box names: the locked object's type and designation, both empty
// when the caller found the lock itself.
struct ZRecordLockedInfo
{
    QString TypeName;
    QString Caption;
};

// A one-line text to be typed: the box's caption, the prompt above the edit, the text it
// starts with and the most characters the edit takes (0: no limit).
struct ZTextRequest
{
    QString Caption;
    QString Prompt;
    QString Text;
    int MaxLength = 0;
};

class ZPrompter
{
public:
    virtual ~ZPrompter() = default;
    // Shows a modal message box of the kind with the buttons; returns the button pressed.
    virtual ZModalResult message(ZMessageKind kind, const QString &text, int buttons) = 0;
    // The same box with a detail below the text: what a library or the engine said, for
    // whoever looks further. By default the detail follows the text after an empty line.
    virtual ZModalResult messageWithDetail(ZMessageKind kind, const QString &text, const QString &detail, int buttons);
    // Shows the are-you-sure dialog for the action key; withUpdate shows the check box
    // Chk_NoPixUpdate too. A prompter that does not know the dialog answers it as a Yes/No
    // message with the key as text and both boxes unticked.
    virtual ZConfirmAnswer confirm(const QString &key, bool withUpdate);
    // Shows the internal-error box with the id; by default an error message with the id.
    virtual void internalError(const QString &id);
    // Shows the folder or file chooser; the full path chosen, empty when cancelled. A prompter
    // that does not know the chooser cancels.
    virtual QString browse(const ZBrowseRequest &request);
    // Shows the save chooser; the full path chosen, empty when cancelled. A prompter that does
    // not know the chooser cancels.
    virtual QString saveFile(const ZSaveRequest &request);
    // Shows the open chooser for several files; the full paths chosen, none when cancelled. A
    // prompter that does not know the chooser cancels.
    virtual QStringList openFiles(const ZOpenFilesRequest &request);
    // Shows the open chooser for one file. A prompter that does not know the chooser cancels.
    virtual ZOpenFileAnswer openFile(const ZOpenFileRequest &request);
    // Shows the record-locked box; by default a warning message naming type and designation.
    virtual void recordLocked(const ZRecordLockedInfo &info);
    // Shows the input box; true on OK, with the text as typed in answer. A prompter that does
    // not know the box cancels.
    virtual bool askText(const ZTextRequest &request, QString &answer);
};

// The prompter in use: the Qt one unless a test or the program installed another.
ZPrompter &Prompter();
// Installs a prompter (not owned); nullptr restores the Qt one.
void SetPrompter(ZPrompter *prompter);
