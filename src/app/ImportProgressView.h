#pragma once

#include "import/BackgroundImport.h"
#include "import/ImportControl.h"
#include "import/ImportReport.h"

#include <QObject>

class QLabel;
class QProgressDialog;
class QWidget;

namespace app {

// Shows a background import while the window stays usable: its counts in a status bar label
// and, when it lasts longer than about half a second, a progress dialog (not modal) whose
// Cancel ends it at the next series boundary. After the import the label says what the import
// did, and one message lists the refused series and the error that ended it, if any.
class ImportProgressView : public QObject {
    Q_OBJECT
public:
    ImportProgressView(importer::BackgroundImport& imports, QLabel* label, QWidget* dialogParent);
    ~ImportProgressView() override;

    QProgressDialog* dialog() const { return m_dialog; } // while an import runs, else nullptr

    // Delay before the dialog shows.
    static constexpr int kDialogDelayMs = 500;

private:
    void onStarted();
    void onProgressed(const importer::ImportProgress& progress);
    void onFinished(const importer::ImportReport& report,
                    importer::BackgroundImport::Origin origin);
    void closeDialog();

    importer::BackgroundImport& m_imports;
    QLabel* m_label;
    QWidget* m_dialogParent;
    QProgressDialog* m_dialog = nullptr;
};

} // namespace app
