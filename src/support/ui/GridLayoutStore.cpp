/*
 * Keeps a window's geometry and each registered view's saved layout as hexadecimal text in one ini
 * section. save writes the window placement, then for each view its blob length and its blob, and
 * writes the file once at the end. restore reads them back in the same order. It applies a view's
 * blob only when the stored length is positive and the blob is at least that long.
 */
#include "support/ui/GridLayoutStore.h"

#include "support/Folders.h"
#include "support/IniFile.h"

#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QWidget>

namespace support {

QByteArray StoredHeaderView::saveLayout() const {
    return m_header->saveState();
}

void StoredHeaderView::restoreLayout(const QByteArray& layout) {
    m_header->restoreState(layout);
}

GridLayoutStore::GridLayoutStore(QWidget* form, QString iniPath, QString section)
    : m_form(form), m_iniPath(std::move(iniPath)), m_section(std::move(section)) {}

void GridLayoutStore::addView(StoredGridView* view) {
    m_items.append(view);
}

void GridLayoutStore::removeView(StoredGridView* view) {
    m_items.removeOne(view);
}

QString GridLayoutStore::keyOf(const StoredGridView* view) const {
    return m_form->objectName() + '_' + view->viewName();
}

void GridLayoutStore::save() const {
    // The folder of the ini file is created first, so it exists before IniFile writes into it on a
    // first run.
    QDir().mkpath(QFileInfo(m_iniPath).path());
    support::IniFile store(m_iniPath);
    store.writeString(m_section, m_form->objectName() + "\\placement",
                      QString::fromLatin1(m_form->saveGeometry().toHex()));
    for (const StoredGridView* view : m_items) {
        const QByteArray blob = view->saveLayout();
        // The length is stored beside the blob so that restore can tell a missing or cut-off entry
        // from a complete one.
        store.writeString(m_section, keyOf(view) + "length", QString::number(blob.size()));
        store.writeString(m_section, keyOf(view), QString::fromLatin1(blob.toHex()));
    }
    store.save();
}

void GridLayoutStore::restore() {
    const support::IniFile store(m_iniPath);
    const QByteArray placement = QByteArray::fromHex(
        store.readString(m_section, m_form->objectName() + "\\placement").toLatin1());
    if (!placement.isEmpty())
        m_form->restoreGeometry(placement);
    for (StoredGridView* view : m_items) {
        const int length = store.readInteger(m_section, keyOf(view) + "length", 0);
        // A missing length reads as 0, so that view keeps its current layout.
        if (length <= 0)
            continue;
        const QByteArray blob =
            QByteArray::fromHex(store.readString(m_section, keyOf(view)).toLatin1());
        // A blob shorter than the stored length is ignored, and a longer one is cut to that length
        // before restoreLayout.
        if (blob.size() >= length)
            view->restoreLayout(blob.left(length));
    }
}

QString mainFormLayoutFile() {
    return support::Folders::userDataDir() + "/Verholt/QD7.ini";
}

} // namespace support
