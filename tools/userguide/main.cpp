// Renders a user guide from Markdown into a PDF with Qt's own text layout and PDF writer:
//
//   userguide OUTPUT.pdf GUIDE.md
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

// An unreadable file and an empty one both give an empty string, which main reports as unreadable.
QString readUtf8(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

// Lays the document out on A4 pages and draws them one after another.
bool writePdf(const QString& markdown, const QString& output) {
    QPdfWriter writer(output);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                     QMarginsF(20, 18, 20, 18), QPageLayout::Millimeter));
    // At 300 dpi, width() and height() are in device pixels, and the layout measures text on the
    // writer so it uses those same units.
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
    // Giving the document a page size makes it paginate, so pageCount() counts A4 pages.
    document.setPageSize(page.size());
    writer.setTitle(document.metaInformation(QTextDocument::DocumentTitle));

    QPainter painter;
    if (!painter.begin(&writer))
        return false;
    for (int number = 0; number < document.pageCount(); ++number) {
        // The writer starts with one page, so new pages are added only from the second on.
        if (number > 0)
            writer.newPage();
        painter.save();
        // Each page shifts the painter up past the earlier pages and clips to its own slice; for
        // the second page the rect covers y from h to 2h and lands at the top.
        painter.translate(0, -page.height() * number);
        document.drawContents(&painter, page.translated(0, page.height() * number));
        painter.restore();
    }
    // end() reports whether the PDF could be finished.
    return painter.end();
}

} // namespace

int main(int argc, char* argv[]) {
    QGuiApplication application(argc, argv);
    const QStringList arguments = application.arguments().mid(1);
    // Exit code 2 means wrong usage, 1 a failed read or write.
    if (arguments.size() != 2) {
        std::fprintf(stderr, "usage: userguide OUTPUT.pdf MARKDOWN\n");
        return 2;
    }
    const QString markdown = readUtf8(arguments[1]);
    if (markdown.isEmpty()) {
        std::fprintf(stderr, "userguide: cannot read %s\n", qPrintable(arguments[1]));
        return 1;
    }
    if (!writePdf(markdown, arguments[0])) {
        std::fprintf(stderr, "userguide: cannot write %s\n", qPrintable(arguments[0]));
        return 1;
    }
    return 0;
}
