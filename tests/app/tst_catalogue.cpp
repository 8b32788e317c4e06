#include "BrowserFixture.h"

#include "app/AboutDialog.h"
#include "app/IndustryDialog.h"
#include "app/MainWindow.h"
#include "app/MeasurementBrowser.h"
#include "comm/ui/ConnectionDialog.h"
#include "data/Rows.h"
#include "report/ReportLayout.h"
#include "report/SeriesDatasets.h"
#include "chart/ui/ChartExport.h"
#include "chart/ui/ChartWindow.h"
#include "partners/ui/PartnerWindow.h"
#include "report/ui/ReportDesigner.h"
#include "report/ui/ReportPreview.h"
#include "support/Language.h"
#include "support/TranslationCatalogue.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QChartView>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QSet>
#include <QTabWidget>
#include <QTranslator>
#include <QtTest>

namespace {

// Sits in front of the catalogue and notes every text our code asks to have translated; it
// translates nothing itself, so the catalogue still answers.
class AskedTexts : public QTranslator {
public:
    QString translate(const char* context, const char* sourceText, const char*,
                      int) const override {
        const QString name = QString::fromUtf8(context);
        // Qt's own classes (QFileDialog, QPlatformTheme, ...) have Qt's translations.
        const bool qtOwn = name.size() > 1 && name[0] == 'Q' && name[1].isUpper();
        if (!qtOwn && sourceText && *sourceText)
            asked.insert({name, QString::fromUtf8(sourceText)});
        return {};
    }
    bool isEmpty() const override { return false; }

    mutable QSet<std::pair<QString, QString>> asked;
};

// A text as shown: without its mnemonic marks.
QString plain(QString text) {
    return text.remove('&').trimmed();
}

// Every text a window shows: captions, labels, buttons, tabs, group boxes, actions of its menus
// and tool bars, and the headers of its item views.
QStringList shownTexts(const QWidget& window) {
    QStringList texts{window.windowTitle()};
    QList<QWidget*> widgets = window.findChildren<QWidget*>();
    widgets.prepend(const_cast<QWidget*>(&window));
    for (const QWidget* widget : widgets) {
        if (auto* label = qobject_cast<const QLabel*>(widget))
            texts << label->text();
        if (auto* button = qobject_cast<const QAbstractButton*>(widget))
            texts << button->text();
        if (auto* group = qobject_cast<const QGroupBox*>(widget))
            texts << group->title();
        if (auto* tabs = qobject_cast<const QTabWidget*>(widget))
            for (int i = 0; i < tabs->count(); ++i)
                texts << tabs->tabText(i);
        for (const QAction* action : widget->actions())
            texts << action->text() << action->toolTip();
        if (auto* view = qobject_cast<const QAbstractItemView*>(widget); view && view->model())
            for (int c = 0; c < view->model()->columnCount(); ++c)
                texts << view->model()->headerData(c, Qt::Horizontal).toString();
    }
    QStringList cleaned;
    for (const QString& text : texts)
        if (!plain(text).isEmpty())
            cleaned << plain(text);
    return cleaned;
}

QSet<QString> fieldNames() {
    QSet<QString> names;
    for (const char* name : data::Series::names)
        names.insert(QString::fromLatin1(name));
    for (const char* name : data::MValue::names)
        names.insert(QString::fromLatin1(name));
    for (const char* name : data::Customer::names)
        names.insert(QString::fromLatin1(name));
    return names;
}

} // namespace

// The translation catalogue against the windows as a user sees them: every text a window asks
// for exists in all five languages, no caption shows a field name, and no German text is left
// standing in another language.
class TestCatalogue : public QObject {
    Q_OBJECT

private:
    TestSandbox m_sandbox;

private slots:
    void everyWindowIsTranslated() {
        support::setActiveLanguage(support::German); // the catalogue's translator is installed
        AskedTexts asked;
        QCoreApplication::installTranslator(&asked); // in front of it
        BrowserCase testCase(m_sandbox);
        const int id = testCase.addSeries("S", "Probe", {12.5, 13});
        app::MainWindow& main = testCase.start();
        main.browser().setExpanded(id, true);

        report::SeriesDatasets datasets;
        datasets.load(testCase.dm(), id);
        const auto protocol = report::ReportTemplate::load(
            QStringLiteral(QUILLBOX_TEST_PROGRAM_DIR) + "/templates/ger/Messprotokoll.fr3");
        const support::TranslationCatalogue& catalogue = support::translations();
        const QSet<QString> fields = fieldNames();
        for (int language = support::German; language <= support::kLanguageCount; ++language) {
            support::setActiveLanguage(language);
            QCoreApplication::sendPostedEvents();
            // The dialogs open in the language in force, as the user opens them.
            QChartView chartView;
            std::vector<std::unique_ptr<QWidget>> windows;
            windows.emplace_back(new partners::PartnerWindow(testCase.dm().store()));
            windows.emplace_back(new comm::ConnectionDialog);
            windows.emplace_back(new app::IndustryDialog);
            windows.emplace_back(new app::AboutDialog);
            windows.emplace_back(new chart::ChartWindow(
                [](int measurementId) { return chart::ChartSeriesData{measurementId, {}}; },
                id));
            windows.emplace_back(new chart::ChartExportDialog(chartView, {}));
            windows.emplace_back(new report::ReportDesigner(protocol, QString(), datasets));
            windows.emplace_back(new report::ReportPreviewDialog(
                report::prepareReport(protocol, datasets.all())));
            QList<const QWidget*> all{&main};
            for (const auto& window : windows)
                all << window.get();

            // Texts of this language, and German texts that read differently in it.
            QSet<QString> translated;
            QSet<QString> german;
            for (const QString& context : catalogue.contexts())
                for (const QString& key : catalogue.keys(context)) {
                    const QString own = plain(catalogue.text(context, key, language));
                    const QString source = plain(catalogue.text(context, key, support::German));
                    translated.insert(own);
                    if (source != own)
                        german.insert(source);
                }
            for (const QWidget* window : all)
                for (const QString& text : shownTexts(*window)) {
                    const QString where = window->metaObject()->className() + QString(": ") + text;
                    QVERIFY2(!fields.contains(text), qPrintable("field name shown, " + where));
                    QVERIFY2(!german.contains(text) || translated.contains(text),
                             qPrintable(QString("German in language %1, ").arg(language) +
                                        where));
                }
        }
        support::setActiveLanguage(support::German);
        QCoreApplication::removeTranslator(&asked);

        // Every text asked for is in the catalogue with all four translations.
        QVERIFY2(asked.asked.size() > 100, qPrintable(QString::number(asked.asked.size())));
        for (const auto& [context, key] : std::as_const(asked.asked)) {
            QVERIFY2(catalogue.contains(context, key),
                     qPrintable(QString("[%1] \"%2\" is not in the catalogue").arg(context, key)));
            for (int language = support::English; language <= support::kLanguageCount; ++language)
                QVERIFY2(!catalogue.ownText(context, key, language).isEmpty(),
                         qPrintable(QString("[%1] \"%2\" lacks language %3")
                                        .arg(context, key)
                                        .arg(language)));
        }
    }
};

QTEST_MAIN(TestCatalogue)
#include "tst_catalogue.moc"
