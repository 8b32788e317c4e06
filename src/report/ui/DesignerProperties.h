#pragma once

#include "report/ReportTemplate.h"

#include <QStackedWidget>

#include <memory>

class QPlainTextEdit;

namespace report {

// The designer's property panel: editors for the selected band or object. Every change by the
// user is announced; the designer then copies the editors' values into its template.
class DesignerProperties : public QStackedWidget {
    Q_OBJECT
public:
    explicit DesignerProperties(const QStringList& datasetNames, QWidget* parent = nullptr);
    ~DesignerProperties() override;

    void showNothing();
    void showBand(const report::Band& band);
    void showObject(const report::ReportObject& object, const report::PageSetup& page);

    void applyTo(report::Band& band) const;
    void applyTo(report::ReportObject& object) const;

    // The editor of a text or bar-code object's content.
    QPlainTextEdit* textEditor() const;

signals:
    void bandEdited();
    void objectEdited();
    void pictureRequested();

private:
    struct ObjectEditors;
    struct BandEditors;

    void buildBandPage(const QStringList& datasetNames);
    void buildObjectPage();
    void announce(void (DesignerProperties::*signal)());

    std::unique_ptr<ObjectEditors> m_object;
    std::unique_ptr<BandEditors> m_band;
    bool m_filling = false; // editors are being filled, not edited
};

// The page setup dialog (paper, orientation, margins, default font); false when cancelled.
bool editPageSetup(report::PageSetup& page, QWidget* parent);

} // namespace report
