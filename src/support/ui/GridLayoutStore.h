#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

class QHeaderView;
class QWidget;

namespace support {

// A grid view whose column layout (order, widths, visibility, sorting) can be stored.
class StoredGridView {
public:
    virtual ~StoredGridView() = default;
    virtual QString viewName() const = 0;
    virtual QByteArray saveLayout() const = 0;
    virtual void restoreLayout(const QByteArray& layout) = 0;
};

// A stored view over one header: the header's own state blob.
class StoredHeaderView : public StoredGridView {
public:
    StoredHeaderView(QString name, QHeaderView* header)
        : m_name(std::move(name)), m_header(header) {}
    QString viewName() const override { return m_name; }
    QByteArray saveLayout() const override;
    void restoreLayout(const QByteArray& layout) override;

private:
    QString m_name;
    QHeaderView* m_header;
};

// Keeps a window's placement and the layouts of its registered grid views from one run to
// the next, in an ini file section: per view the entries K + "length" (blob size) and K (the
// blob, hexadecimal), K = window name + "_" + view name.
class GridLayoutStore {
public:
    GridLayoutStore(QWidget* form, QString iniPath, QString section);

    void addView(StoredGridView* view);
    void removeView(StoredGridView* view);
    StoredGridView* view(int index) const { return m_items.at(index); }
    int viewCount() const { return int(m_items.size()); }

    // Window placement, then every view in registration order.
    void save() const;
    void restore();

    QString keyOf(const StoredGridView* view) const;

private:
    QWidget* m_form;
    QString m_iniPath;
    QString m_section;
    QList<StoredGridView*> m_items; // not owned
};

// The per-user file of grid layouts of the main window.
QString mainFormLayoutFile();

} // namespace support
