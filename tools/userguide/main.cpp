// Renders a user guide from Markdown into a PDF with Qt's own text layout and PDF writer:
//
//   userguide OUTPUT.pdf GUIDE.md
//   userguide OUTPUT.pdf README.md "Section" ...   the README's title and introduction and the
//                                                   named "## " sections, each up to the next
//                                                   heading
//
// Run by the build for the help documents <program>_<suffix>.pdf.

#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QStringList>
#include <QTextDocument>

#include <cstdio>

namespace {

QString readUtf8(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

// The title and the first paragraph, and every named "## " section up to the next heading of
// any level.
QString selectSections(const QString& markdown, const QStringList& sections) {
    QStringList kept;
    bool keeping = true;
    int introductionBlanks = 0; // the first paragraph ends at the second blank line
    for (const QString& line : markdown.split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("# "))) {
            keeping = true;
        } else if (line.startsWith(QLatin1Char('#'))) {
            keeping =
                line.startsWith(QLatin1String("## ")) && sections.contains(line.mid(3).trimmed());
            introductionBlanks = 2;
        } else if (introductionBlanks < 2 && line.trimmed().isEmpty() &&
                   ++introductionBlanks == 2) {
            keeping = false;
        }
        if (keeping)
            kept << line;
    }
    return kept.join(QLatin1Char('\n'));
}

// Lays the document out on A4 pages and draws them one after another.
bool writePdf(const QString& markdown, const QString& output) {
    QPdfWriter writer(output);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                     QMarginsF(20, 18, 20, 18), QPageLayout::Millimeter));
    writer.setResolution(300);
    writer.setCreator(QStringLiteral("Quillbox"));
    QTextDocument document;
    document.setDocumentMargin(0);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(10);
    document.setDefaultFont(font);
    document.setMarkdown(markdown);
    document.documentLayout()->setPaintDevice(&writer);
    const QRectF page(0, 0, writer.width(), writer.height());
    document.setPageSize(page.size());
    writer.setTitle(document.metaInformation(QTextDocument::DocumentTitle));

    QPainter painter;
    if (!painter.begin(&writer))
        return false;
    for (int number = 0; number < document.pageCount(); ++number) {
        if (number > 0)
            writer.newPage();
        painter.save();
        painter.translate(0, -page.height() * number);
        document.drawContents(&painter, page.translated(0, page.height() * number));
        painter.restore();
    }
    return painter.end();
}

} // namespace

int main(int argc, char* argv[]) {
    QGuiApplication application(argc, argv);
    const QStringList arguments = application.arguments().mid(1);
    if (arguments.size() < 2) {
        std::fprintf(stderr, "usage: userguide OUTPUT.pdf MARKDOWN [SECTION...]\n");
        return 2;
    }
    QString markdown = readUtf8(arguments[1]);
    if (markdown.isEmpty()) {
        std::fprintf(stderr, "userguide: cannot read %s\n", qPrintable(arguments[1]));
        return 1;
    }
    if (arguments.size() > 2)
        markdown = selectSections(markdown, arguments.mid(2));
    if (!writePdf(markdown, arguments[0])) {
        std::fprintf(stderr, "userguide: cannot write %s\n", qPrintable(arguments[0]));
        return 1;
    }
    return 0;
}
