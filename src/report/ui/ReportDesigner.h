#pragma once

#include "report/ReportTemplate.h"

#include <QDialog>

class QAction;
class QGraphicsScene;
class QGraphicsView;
class QTreeWidget;
class QTreeWidgetItem;
class QVBoxLayout;

namespace report {

class SeriesDatasets;
class DesignerProperties;
class ObjectItem;

// The report designer: a page canvas with the template's bands and objects, a property panel
// for the selected band or object and a field picker listing the datasets a template can use.
// Bands and objects are added from the tool bar, moved and resized with the mouse or exactly in
// the property panel; the preview shows the report over the data on offer; templates are
// opened and saved as .fr3 files.
class ReportDesigner : public QDialog {
    Q_OBJECT
public:
    ReportDesigner(report::ReportTemplate report, QString fileName,
                   const report::SeriesDatasets& datasets, QWidget* parent = nullptr);
    ~ReportDesigner() override;

    const report::ReportTemplate& report() const { return m_report; }
    const QString& fileName() const { return m_fileName; }
    bool isModified() const { return m_modified; }
    const report::SeriesDatasets& datasets() const { return m_datasets; }

    void select(int band, int object = -1);
    int selectedBand() const { return m_band; }
    int selectedObject() const { return m_object; }

    void addBand(report::BandType type);
    void addObject(report::ObjectKind kind);
    void deleteSelection();
    // Inserts a field reference or variable into the selected object's text at the cursor.
    void insertField(const QString& reference);
    // Saves to the current file, or asks for one first; false when cancelled or failed.
    bool save();
    bool saveAs();

    void reject() override; // offers to save unsaved changes first

private:
    void buildToolBar(QWidget* parent, QVBoxLayout* column);
    QWidget* buildProperties();
    QWidget* buildFieldPicker();
    void rebuildScene();
    void sortBands();
    void showProperties();
    void objectEdited(); // the selected object changed through the property panel
    void bandEdited();
    void setModified(bool modified);
    void updateActions();
    void newReport();
    void openReport();
    void editPage();
    void preview();
    void choosePicture();
    bool confirmDiscard();
    report::ReportObject* currentObject();
    report::Band* currentBand();
    QString uniqueName(const QString& stem) const;
    QAction* action(const char* name) const;

    report::ReportTemplate m_report;
    QString m_fileName;
    const report::SeriesDatasets& m_datasets;
    bool m_modified = false;
    bool m_rebuilding = false; // items are being placed by the program, not moved by the user
    int m_band = -1;
    int m_object = -1;

    QGraphicsScene* m_scene;
    QGraphicsView* m_view;
    DesignerProperties* m_properties;
    QTreeWidget* m_fields;
    QList<ObjectItem*> m_items;
};

} // namespace report
