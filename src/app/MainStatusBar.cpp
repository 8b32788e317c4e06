/*
 * Builds and drives the main window's status bar: three fixed panels, a connection panel, an
 * import panel, a live updates hint and a permanent profile filter hint. Texts the program writes
 * to panel 0 go through showStatusText, which keeps a text-making function so retranslate() can
 * rebuild them. Text received from the reader replaces that text and drops the function. The last
 * connection state, the failure reason and any reported transfer problem are kept until
 * showTransferSummary uses them; it then clears the failure and the problem. The follow methods
 * tie the bar to imports, aggregate building, series and the change listener.
 */
#include "app/MainStatusBar.h"

#include "app/ElidingLabel.h"
#include "app/ImportProgressView.h"
#include "app/ProfileFilterHint.h"
#include "app/StatusTexts.h"
#include "data/AggregateBuilder.h"
#include "data/ChangeListener.h"
#include "data/DataModule.h"
#include "support/Windows1252.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

#include <algorithm>
#include <utility>

namespace app {
namespace {

// Designed widths of panels 0, 1 and 2.
constexpr int kPanelWidths[] = {400, 150, 120};

} // namespace

MainStatusBar::MainStatusBar(QWidget* parent) : QStatusBar(parent) {
    // The panels have their designed widths where the screen offers them; on a narrow (or
    // scaled) screen each gives way and cuts its text rather than run into its neighbour.
    const int screenWidth = QGuiApplication::primaryScreen()
                                ? QGuiApplication::primaryScreen()->availableGeometry().width()
                                : kPanelWidths[0] * 4;
    // Without a primary screen, a width of 1600 is assumed, so every panel keeps its designed
    // minimum.
    for (int i = 0; i < 3; ++i) {
        m_panels[i] = new ElidingLabel(this);
        m_panels[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        // Example: on a 1024-pixel screen panel 1 may shrink to 128 while panel 2 keeps 120. Panel
        // 0 gets its own minimum below.
        m_panels[i]->setMinimumWidth(std::min(kPanelWidths[i], screenWidth / 8));
        m_panels[i]->setMaximumWidth(kPanelWidths[i]);
        addWidget(m_panels[i]);
    }
    // The first panel grows for the summary after a transfer.
    m_panels[0]->setMinimumWidth(std::min(kPanelWidths[0], screenWidth / 4));
    // Panel 0 has no maximum, so it can take the width the other panels leave.
    m_panels[0]->setMaximumWidth(QWIDGETSIZE_MAX);
    m_connectionPanel = new ElidingLabel(this);
    m_connectionPanel->setMinimumWidth(1);
    m_connectionPanel->setObjectName(QStringLiteral("ConnectionPanel"));
    // Its text's width where there is room; the room left goes to the import's summary.
    insertWidget(1, m_connectionPanel);
    m_panels[2]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_panels[0]->setText(QStringLiteral("www.verholt.example"));
    m_panels[2]->setText(QStringLiteral("Quillbox by Verholt"));
    m_importStatus = new ElidingLabel(this);
    m_importStatus->setObjectName(QStringLiteral("ImportStatus"));
    m_importStatus->setMinimumWidth(1);
    addWidget(m_importStatus, 1);
    m_liveUpdatesHint = new QLabel(this);
    m_liveUpdatesHint->setObjectName(QStringLiteral("LiveUpdatesHint"));
    m_liveUpdatesHint->setMinimumWidth(1);
    // Hidden until followChangeListener finds that live updates are unavailable.
    m_liveUpdatesHint->hide();
    addWidget(m_liveUpdatesHint, 1);
    m_profileHint = new ProfileFilterHint(this);
    // Permanent widgets sit at the right end and are not covered by temporary messages.
    addPermanentWidget(m_profileHint);
}

// panel must be 0..2; the index is not checked.
QString MainStatusBar::panelText(int panel) const {
    return m_panels[panel]->text();
}

QString MainStatusBar::connectionText() const {
    return m_connectionPanel->text();
}

QString MainStatusBar::importText() const {
    return m_importStatus->text();
}

void MainStatusBar::showVersion(const QString& version) {
    m_panels[1]->setText("v " + version);
}

void MainStatusBar::showReaderStatus(const QString& received) {
    const QString line = support::readableInstrumentText(received);
    // Dropping m_statusText keeps retranslate() from overwriting the instrument's text with an
    // older program text.
    m_statusText = nullptr;
    m_panels[0]->setText(line);
}

void MainStatusBar::showConnectionState(const comm::ReaderState& state) {
    using Phase = comm::ReaderState::Phase;
    // A failure reason is kept until a later Receiving state clears it. Other phases leave it as
    // it is, so the summary can still report why the connection failed.
    if (state.phase == Phase::Failed)
        m_connectionFailure = state.reason;
    else if (state.phase == Phase::Receiving)
        m_connectionFailure.clear();
    // Kept so retranslate() can rebuild the connection text in the new language.
    m_connectionState = state;
    m_connectionPanel->setText(StatusTexts::connectionState(state));
}

void MainStatusBar::reportTransferProblem(const QString& problem) {
    m_transferProblem = problem;
}

void MainStatusBar::showTransferSummary(const importer::ImportReport& report) {
    // A problem of the transfer itself is always told; a failed connection only when nothing came.
    const QString failure = !m_transferProblem.isEmpty() ? m_transferProblem
                            : report.series.isEmpty()    ? m_connectionFailure
                                                         : QString();
    // The lambda holds its own report and failure, so the summary can be rebuilt after a language
    // change.
    showStatusText([report, failure] { return StatusTexts::transferSummary(report, failure); });
    // Cleared so that each failure or problem appears in one summary only.
    m_connectionFailure.clear();
    m_transferProblem.clear();
}

void MainStatusBar::showCommandNotSent() {
    showStatusText(&StatusTexts::commandNotSent);
}

void MainStatusBar::showNoDatabase() {
    showStatusText(&StatusTexts::noDatabase);
    // Reset so that retranslate() does not refill the cleared connection panel.
    m_connectionState.reset();
    m_connectionPanel->clear();
}

void MainStatusBar::showStatusText(std::function<QString()> text) {
    m_statusText = std::move(text);
    // The function is called now and again on each retranslate().
    m_panels[0]->setText(m_statusText());
}

void MainStatusBar::followImports(importer::BackgroundImport& imports, QWidget* dialogParent) {
    // Each call makes a new view, and this bar keeps no pointer to it.
    new ImportProgressView(imports, m_importStatus, dialogParent);
}

void MainStatusBar::followAggregateBuilding(data::AggregateBuilder& builder) {
    // Drops earlier connections from this builder, so calling again does not add duplicate
    // handlers.
    disconnect(&builder, nullptr, this, nullptr);
    connect(&builder, &data::AggregateBuilder::progress, this, [this](int done, int total) {
        // Saved only on the first progress signal of a build; a null string marks that no build is
        // under way.
        if (m_statusBeforeBuild.isNull())
            m_statusBeforeBuild = m_panels[0]->text();
        m_panels[0]->setText(StatusTexts::aggregateProgress(done, total));
    });
    connect(&builder, &data::AggregateBuilder::finished, this, [this] {
        // A finish without any earlier progress signal leaves panel 0 as it is.
        if (m_statusBeforeBuild.isNull())
            return;
        m_panels[0]->setText(m_statusBeforeBuild);
        m_statusBeforeBuild = QString();
    });
}

void MainStatusBar::followSeries(data::SeriesModel* series, const SeriesTreeModel* listed) {
    m_profileHint->setModel(series);
    m_profileHint->setListed(listed);
}

void MainStatusBar::followChangeListener(data::ChangeListener& listener) {
    // The hint is set once from the current state; after that the signal drives it.
    // UniqueConnection stops repeated calls from connecting twice.
    m_liveUpdatesHint->setHidden(!listener.liveUpdatesUnavailable());
    connect(&listener, &data::ChangeListener::liveUpdatesChanged, m_liveUpdatesHint,
            &QLabel::setHidden, Qt::UniqueConnection);
}

void MainStatusBar::retranslate() {
    m_liveUpdatesHint->setText(data::DataModule::liveUpdatesUnavailableText());
    m_liveUpdatesHint->setToolTip(m_liveUpdatesHint->text());
    // Only program texts are rebuilt. After showReaderStatus, m_statusText is empty, so panel 0
    // keeps the instrument's text.
    if (m_statusText)
        m_panels[0]->setText(m_statusText());
    if (m_connectionState)
        m_connectionPanel->setText(StatusTexts::connectionState(*m_connectionState));
}

} // namespace app
