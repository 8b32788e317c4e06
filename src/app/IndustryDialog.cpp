/*
 * Builds the industry selection window: a heading above a two-row grid of fixed-size picture
 * buttons, each of which ends the dialog with its profile number 1..6 through done(). Position i
 * ties together button i, the picture from pictureFiles(), the caption from captions() and profile
 * i+1. The constructor creates the widgets and then calls retranslate(), and changeEvent calls it
 * again on each language change. paintEvent draws a vertical gradient behind the whole dialog.
 */
#include "app/IndustryDialog.h"

#include "support/Folders.h"

#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace app {

namespace {
// Each button, its picture crop and its caption strip are laid out against this size.
constexpr QSize kButtonSize(177, 182);
}

// These captions are German source texts that retranslate() passes through tr(). Their order must
// match pictureFiles() and the profile numbers.
const QStringList& IndustryDialog::captions() {
    static const QStringList names{"Biomasse",     "Gebäude",  "Klima",
                                   "Lebensmittel", "Material", "Papier"};
    return names;
}

// Entry i is the picture of profile i+1. industryPicturePath reads the same list, so reordering it
// changes both the dialog and that path.
const QStringList& IndustryDialog::pictureFiles() {
    static const QStringList files{"Biomasse_110x80.png", "gebaeude_110x80.png",
                                   "klima_110x80.png",    "lebensmittel_110x80.png",
                                   "material_110x80.png", "papier_110x80.png"};
    return files;
}

IndustryDialog::IndustryDialog(QWidget* parent) : QDialog(parent) {
    setObjectName("BranchenSelectForm");
    setFixedSize(807, 612);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(40, 30, 40, 40);
    m_heading = new QLabel(this);
    m_heading->setObjectName("headline");
    QFont headingFont(QStringLiteral("Tahoma"));
    headingFont.setPointSize(20);
    m_heading->setFont(headingFont);
    m_heading->setStyleSheet(QStringLiteral("color: rgb(48, 117, 194);"));
    m_heading->setAlignment(Qt::AlignCenter);
    column->addWidget(m_heading);

    auto* grid = new QGridLayout;
    grid->setSpacing(30);
    const QString folder = support::Folders::programDir() + "/maintenance/";
    // Both static lists need at least six entries, because at(i) is called for i up to 5.
    for (int i = 0; i < 6; ++i) {
        auto* button = new QPushButton(this);
        button->setObjectName(QStringLiteral("branche%1").arg(i + 1));
        button->setFixedSize(kButtonSize);
        button->setStyleSheet(
            QStringLiteral("QPushButton { background: white; padding: 0; border: 1px solid "
                           "#d0d8e0; } QPushButton:hover { border-color: "
                           "rgb(48, 117, 194); }"));
        // The picture fills the button; its own caption strip lies under the caption label.
        const QPixmap picture =
            QPixmap(folder + pictureFiles().at(i))
                .scaled(kButtonSize, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        // A missing or unreadable file gives a null pixmap. The button then has no icon but still
        // shows its caption and still returns its profile.
        if (!picture.isNull()) {
            // KeepAspectRatioByExpanding makes the pixmap cover the button in both directions, and
            // the horizontal overflow is cut evenly. For example, a 110×80 source scales to about
            // 250×182, so x = (250 − 177) / 2 = 36 and columns 36..212 are kept. Any vertical
            // overflow is cut from the bottom only (y = 0).
            const QRect centre((picture.width() - kButtonSize.width()) / 2, 0, kButtonSize.width(),
                               kButtonSize.height());
            button->setIcon(picture.copy(centre));
            button->setIconSize(kButtonSize);
        }

        auto* caption = new QLabel(button);
        QFont captionFont = caption->font();
        captionFont.setPointSize(12);
        captionFont.setBold(true);
        caption->setFont(captionFont);
        caption->setStyleSheet(
            QStringLiteral("color: white; background: rgba(0, 0, 0, 90); padding: 4px;"));
        caption->setAlignment(Qt::AlignCenter);
        // The strip is 40 px high and sits 4 px above the bottom edge: its top is at 182 − 44 =
        // 138.
        caption->setGeometry(0, kButtonSize.height() - 44, kButtonSize.width(), 40);
        // Clicks pass through the caption to the button beneath, so the caption area still picks
        // the profile.
        caption->setAttribute(Qt::WA_TransparentForMouseEvents);
        // Kept in profile order so retranslate() can set label i from captions().at(i).
        m_captionLabels << caption;

        const int profile = i + 1;
        // done(profile) makes exec() return 1..6. Closing the window any other way leaves the
        // rejected result 0.
        connect(button, &QPushButton::clicked, this, [this, profile] { done(profile); });
        // i / 3 and i % 3 put profiles 1–3 in row 0 and profiles 4–6 in row 1.
        grid->addWidget(button, i / 3, i % 3, Qt::AlignCenter);
    }
    column->addLayout(grid, 1);
    // Must come after the loop, since it reads m_captionLabels.
    retranslate();
}

void IndustryDialog::retranslate() {
    setWindowTitle(tr("Bitte wählen Sie Ihre Branche aus"));
    m_heading->setText(tr("Bitte wählen Sie Ihre Branchen aus!"));
    // The German caption, as UTF-8, is the lookup key passed to tr().
    for (int i = 0; i < m_captionLabels.size(); ++i)
        m_captionLabels[i]->setText(tr(captions().at(i).toUtf8().constData()));
}

void IndustryDialog::changeEvent(QEvent* event) {
    // LanguageChange arrives when translators change, so the texts follow a language switch made
    // while the dialog is open.
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QDialog::changeEvent(event);
}

void IndustryDialog::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The gradient runs from near white at the top to light blue at the bottom, over the dialog's
    // current height.
    QLinearGradient background(0, 0, 0, height());
    background.setColorAt(0, QColor(250, 252, 255));
    background.setColorAt(1, QColor(214, 233, 243));
    painter.fillRect(rect(), background);
}

} // namespace app
