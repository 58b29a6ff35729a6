/*
 * Shows one report, held in memory, as laid-out pages in a window with menus, a toolbar and a find
 * bar. The constructor reads the bytes once, lays them out into m_document and lends the view a
 * plain pointer to it; the actions it connects then drive the other methods. A new character set
 * lays the same bytes out again, and a PDF is written from them too, while printing goes back to
 * the file at m_path. The view's viewChanged signal keeps the title and the status bar in step
 * with the page and zoom.
 */
#include "reportviewer.h"

#include "app/pagetext.h"
#include "app/pageview.h"
#include "app/reportprinter.h"
#include "app/viewersettings.h"
#include "platform/fs/inputfile.h"
#include "platform/pages/pdfexport.h"
#include "platform/rtl/exceptions.h"
#include "platform/widgets/application.h"

#include <QAction>
#include <QActionGroup>
#include <QClipboard>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QSaveFile>
#include <QScreen>
#include <QStandardPaths>
#include <QStatusBar>
#include <QToolBar>

#include <algorithm>
#include <cmath>
#include <limits>

namespace quorin {

namespace {

// Steps multiply, so one step in and one out ask for the starting zoom again: 1.25 × 0.8 = 1.
constexpr double ZoomStep = 1.25;

// The limit is the largest size_t, so no report is refused for its length. A missing result
// becomes an empty string, laid out like any other report; exceptions pass on to the constructor's
// caller.
std::string readReport(const std::string &path) {
    fs::InputFile file = fs::InputFile::openShared(path);
    std::optional<std::string> bytes = file.readAll(std::numeric_limits<std::size_t>::max());
    file.close();
    return bytes ? std::move(*bytes) : std::string();
}

// The action is added to the window itself as well, so its keys work even when it stands in no
// menu or toolbar, as the Escape command does. `menu` and `toolbar` may each be null; the window
// owns the action.
QAction *addCommand(QMainWindow &window, QMenu *menu, QToolBar *toolbar, const QString &text,
                    const QList<QKeySequence> &keys) {
    auto *action = new QAction(text, &window);
    action->setShortcuts(keys);
    action->setShortcutContext(Qt::WindowShortcut);
    window.addAction(action);
    if (menu)
        menu->addAction(action);
    if (toolbar)
        toolbar->addAction(action);
    return action;
}

struct CharsetChoice {
    pages::Charset charset;
    const char *text;
};
// The & marks the menu's access key, which differs in each entry: W, 4, 5 and 6. The last two mark
// their second digit because both numbers start with 8.
constexpr CharsetChoice CharsetChoices[] = {
    {pages::Charset::Windows1252, "&Windows-1252 (Western)"},
    {pages::Charset::Cp437, "PC &437 (United States)"},
    {pages::Charset::Cp850, "PC 8&50 (Multilingual)"},
    {pages::Charset::Cp860, "PC 8&60 (Portuguese)"},
};

} // namespace

// Members are initialised in the order the class declares them, so m_bytes and m_options must stay
// declared before m_document, which is built from both. A report that cannot be opened throws
// here, before any child widget exists.
ReportViewer::ReportViewer(const std::string &path, const pages::RenderOptions &options)
    : m_path(path), m_name(QFileInfo(QString::fromStdString(path)).fileName().toStdString()),
      m_bytes(readReport(path)), m_options(options),
      m_document(std::make_unique<pages::ReportDocument>(m_bytes, m_options)) {
    setObjectName("ReportViewer");
    setWindowIcon(QIcon(QStringLiteral(":/icons/quorin-viewer.png")));

    m_view = new PageView(this);
    m_view->setDocument(m_document.get());
    setCentralWidget(m_view);

    QMenu *fileMenu = menuBar()->addMenu(QStringLiteral("&File"));
    QMenu *editMenu = menuBar()->addMenu(QStringLiteral("&Edit"));
    QMenu *viewMenu = menuBar()->addMenu(QStringLiteral("&View"));
    QMenu *goMenu = menuBar()->addMenu(QStringLiteral("&Go"));
    auto *toolbar = addToolBar(QStringLiteral("Report"));
    toolbar->setObjectName("ReportToolBar");
    toolbar->setMovable(false);
    toolbar->setContextMenuPolicy(Qt::PreventContextMenu);
    // The main window's context menu offers a toggle for each toolbar; with this one disabled the
    // toolbar cannot be hidden from there.
    toolbar->toggleViewAction()->setEnabled(false);

    connect(addCommand(*this, fileMenu, toolbar, QString::fromUtf8("Save as PDF…"),
                       {QKeySequence::Save}),
            &QAction::triggered, this, &ReportViewer::saveAsPdf);
    connect(addCommand(*this, fileMenu, toolbar, QString::fromUtf8("Print…"),
                       {QKeySequence(Qt::CTRL | Qt::Key_P)}),
            &QAction::triggered, this, &ReportViewer::print);
    fileMenu->addSeparator();
    connect(addCommand(*this, fileMenu, nullptr, QStringLiteral("Close"),
                       {QKeySequence(Qt::CTRL | Qt::Key_W), QKeySequence(Qt::CTRL | Qt::Key_Q)}),
            &QAction::triggered, this, &QWidget::close);
    connect(addCommand(*this, nullptr, nullptr, QStringLiteral("Close or end the search"),
                       {QKeySequence(Qt::Key_Escape)}),
            &QAction::triggered, this, &ReportViewer::escape);

    connect(addCommand(*this, editMenu, nullptr, QStringLiteral("Copy"),
                       {QKeySequence(Qt::CTRL | Qt::Key_C)}),
            &QAction::triggered, this, [this] {
                const QString text = m_view->selectedText();
                // With nothing selected, the clipboard keeps what it had.
                if (!text.isEmpty())
                    QGuiApplication::clipboard()->setText(text);
            });
    editMenu->addSeparator();
    connect(addCommand(*this, editMenu, toolbar, QString::fromUtf8("Find…"),
                       {QKeySequence(Qt::CTRL | Qt::Key_F)}),
            &QAction::triggered, this, [this] {
                // The find bar is created further down. The lambda reads the member only when the
                // command runs, by which time the constructor has set it.
                m_findBar->show();
                m_findText->setFocus();
                m_findText->selectAll();
            });
    connect(addCommand(*this, editMenu, nullptr, QStringLiteral("Find next"),
                       {QKeySequence(Qt::Key_F3)}),
            &QAction::triggered, this, [this] { findFromBar(true); });
    connect(addCommand(*this, editMenu, nullptr, QStringLiteral("Find previous"),
                       {QKeySequence(Qt::SHIFT | Qt::Key_F3)}),
            &QAction::triggered, this, [this] { findFromBar(false); });

    toolbar->addSeparator();
    connect(addCommand(*this, viewMenu, toolbar, QStringLiteral("Zoom out"),
                       {QKeySequence(Qt::CTRL | Qt::Key_Minus)}),
            &QAction::triggered, this, [this] { zoomBy(1 / ZoomStep); });
    // On many keyboards plus is the shifted equals key, so Ctrl+= zooms in without Shift.
    connect(
        addCommand(*this, viewMenu, toolbar, QStringLiteral("Zoom in"),
                   {QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)}),
        &QAction::triggered, this, [this] { zoomBy(ZoomStep); });
    connect(addCommand(*this, viewMenu, toolbar, QStringLiteral("Fit width"),
                       {QKeySequence(Qt::CTRL | Qt::Key_0)}),
            &QAction::triggered, this, &ReportViewer::fitWidth);
    // Flips the full screen bit alone, so a maximised window is still maximised when it comes
    // back.
    connect(addCommand(*this, viewMenu, nullptr, QStringLiteral("Full screen"),
                       {QKeySequence(Qt::Key_F11)}),
            &QAction::triggered, this,
            [this] { setWindowState(windowState() ^ Qt::WindowFullScreen); });
    viewMenu->addSeparator();
    QMenu *charsetMenu = viewMenu->addMenu(QStringLiteral("&Character set"));
    // An action group is exclusive by default: checking one character set unchecks the one before.
    auto *charsets = new QActionGroup(this);
    for (const CharsetChoice &choice : CharsetChoices) {
        QAction *action = charsetMenu->addAction(QString::fromUtf8(choice.text));
        action->setCheckable(true);
        action->setChecked(choice.charset == m_options.charset);
        // Lets setCharset() find the entry that belongs to a character set.
        action->setData(int(choice.charset));
        charsets->addAction(action);
        m_charsetActions.append(action);
        connect(action, &QAction::triggered, this,
                [this, charset = choice.charset] { setCharset(charset); });
    }

    connect(addCommand(*this, goMenu, nullptr, QStringLiteral("Next page"),
                       {QKeySequence(Qt::Key_PageDown)}),
            &QAction::triggered, this, [this] { showPage(currentPage() + 1); });
    connect(addCommand(*this, goMenu, nullptr, QStringLiteral("Previous page"),
                       {QKeySequence(Qt::Key_PageUp)}),
            &QAction::triggered, this, [this] { showPage(currentPage() - 1); });
    connect(addCommand(*this, goMenu, nullptr, QStringLiteral("First page"),
                       {QKeySequence(Qt::Key_Home)}),
            &QAction::triggered, this, [this] { showPage(0); });
    connect(addCommand(*this, goMenu, nullptr, QStringLiteral("Last page"),
                       {QKeySequence(Qt::Key_End)}),
            &QAction::triggered, this, [this] { showPage(m_document->pageCount() - 1); });
    connect(addCommand(*this, goMenu, nullptr, QString::fromUtf8("Go to page…"),
                       {QKeySequence(Qt::CTRL | Qt::Key_G)}),
            &QAction::triggered, this, &ReportViewer::goToPage);

    // The find bar, below the pages.
    m_findBar = new QToolBar(QStringLiteral("Find"), this);
    m_findBar->setObjectName("FindBar");
    m_findBar->setMovable(false);
    // The bar is shown and hidden by the find commands and Escape, not from the main window's
    // context menu.
    m_findBar->toggleViewAction()->setEnabled(false);
    m_findBar->addWidget(new QLabel(QStringLiteral("Find: "), m_findBar));
    m_findText = new QLineEdit(m_findBar);
    m_findText->setObjectName("FindText");
    m_findBar->addWidget(m_findText);
    connect(m_findText, &QLineEdit::returnPressed, this, [this] { findFromBar(true); });
    addToolBar(Qt::BottomToolBarArea, m_findBar);
    m_findBar->hide();

    m_status = new QLabel(this);
    statusBar()->addWidget(m_status);
    connect(m_view, &PageView::viewChanged, this, &ReportViewer::updateStatus);
    // Several wheel steps become one change of zoom, and their sign gives the direction: 2 steps
    // give 1.5625, -1 gives 0.8.
    connect(m_view, &PageView::zoomStepRequested, this,
            [this](int steps) { zoomBy(std::pow(ZoomStep, steps)); });

    // The size it had when last closed; else a page at about its printed
    // size, as tall as the screen allows.
    const QScreen *screen = QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    // With no remembered size, 1920 x 1080 of free screen gives 760 x 972. A remembered size is
    // cut to the screen, since it may come from a larger one; the minimum of 200 x 200 is applied
    // last and so wins over the cut.
    const QSize size = ViewerSettings::rememberedSize().value_or(
        QSize(std::min(available.width(), 760), std::max(300, available.height() * 9 / 10)));
    resize(size.boundedTo(available.size()).expandedTo(QSize(200, 200)));
    // Closing only hides the window; deleting it is left to the code that created it.
    setAttribute(Qt::WA_DeleteOnClose, false);
    m_view->setFocus();
    // setDocument() ran before viewChanged was connected, so the title and the status bar get
    // their first text here.
    updateStatus();
}

ReportViewer::~ReportViewer() = default;

int ReportViewer::currentPage() const {
    return m_view->currentPage();
}

// `index` counts from 0 and is passed on unchecked: Page Down on the last page asks for
// pageCount(), Page Up on the first for -1.
void ReportViewer::showPage(int index) {
    m_view->showPage(index);
}

void ReportViewer::zoomBy(double factor) {
    m_view->setZoom(m_view->zoom() * factor);
}

void ReportViewer::fitWidth() {
    m_view->fitWidth();
}

// Choosing the current character set again skips the new layout but still remembers the choice, so
// a default can be made the user's own.
void ReportViewer::setCharset(pages::Charset charset) {
    if (charset != m_options.charset) {
        m_options.charset = charset;
        auto document = std::make_unique<pages::ReportDocument>(m_bytes, m_options);
        // The view must move to the new document first: the assignment below frees the old one,
        // which the view points to until then.
        m_view->setDocument(document.get());
        m_document = std::move(document);
    }
    // A click in the menu has already checked its entry; this covers calls that come from
    // elsewhere.
    for (QAction *action : m_charsetActions)
        action->setChecked(action->data().toInt() == int(charset));
    ViewerSettings::rememberCharset(charset);
    updateStatus();
}

void ReportViewer::goToPage() {
    bool ok = false;
    const int count = m_document->pageCount();
    // The user counts pages from 1, the code from 0: entering 3 shows index 2. The upper limit is
    // at least 1, so that the range stays valid for a report without pages.
    const int page = QInputDialog::getInt(this, QStringLiteral("Go to page"),
                                          QStringLiteral("Page (1 to %1):").arg(count),
                                          currentPage() + 1, 1, std::max(1, count), 1, &ok);
    if (ok)
        showPage(page - 1);
}

// Searches page by page from the selection, or from the current page when selectionPage() is
// negative, and selects the match it finds. That selection is where the next call starts, which is
// how repeated calls walk through the matches.
bool ReportViewer::find(const QString &text, bool forward) {
    if (text.isEmpty())
        return false;
    const int count = m_document->pageCount();
    int page = m_view->selectionPage();
    int from = 0;
    if (page >= 0) {
        // With characters 10 to 13 selected (end 14), forward looks from 14 on, while backward
        // accepts a match that starts at 9 or before. Either way the selected match is not found
        // again at once.
        from = forward ? m_view->selectionEnd() : m_view->selectionStart() - 1;
    } else {
        page = currentPage();
        from = forward ? 0 : -1;
    }
    // Every page once, then the starting page again up to where it began.
    for (int step = 0; step <= count; ++step) {
        const PageText pageText(*m_document, page);
        int at = -1;
        // To lastIndexOf() a start of -1 means the end of the text. On the first turn, though, -1
        // means that nothing lies before the start, so the page is passed over; without the test,
        // a selection at position 0 would jump to the end of its own page. With no selection, a
        // backward search thus begins on the previous page and takes the current one last.
        if (forward)
            at = int(pageText.text().indexOf(text, from, Qt::CaseInsensitive));
        else if (from >= 0 || step > 0)
            at = int(pageText.text().lastIndexOf(text, from, Qt::CaseInsensitive));
        if (at >= 0) {
            m_view->select(pageText, at, at + int(text.size()));
            return true;
        }
        // Adding count first keeps the remainder from going negative: back from index 0 of 3 is (0
        // + 3 - 1) % 3 = 2.
        page = forward ? (page + 1) % count : (page + count - 1) % count;
        from = forward ? 0 : -1;
    }
    return false;
}

// With no text to look for, F3 opens the bar instead of searching. The text outlives the hiding of
// the bar, so F3 goes on working after Escape.
void ReportViewer::findFromBar(bool forward) {
    if (m_findText->text().isEmpty()) {
        m_findBar->show();
        m_findText->setFocus();
        return;
    }
    // The message has no time limit and covers the page label, so the next successful search has
    // to clear it.
    if (find(m_findText->text(), forward))
        statusBar()->clearMessage();
    else
        statusBar()->showMessage(
            QString::fromUtf8("“%1” is not in the report").arg(m_findText->text()));
}

// Escape closes the bar only while the cursor is in its field. With the bar open but the focus on
// the pages, it closes the window.
void ReportViewer::escape() {
    if (m_findBar->isVisible() && m_findText->hasFocus()) {
        m_findBar->hide();
        m_view->setFocus();
        return;
    }
    close();
}

void ReportViewer::updateStatus() {
    const int page = currentPage() + 1;
    const int count = m_document->pageCount();
    setWindowTitle(QString::fromUtf8("%1 — page %2 of %3")
                       .arg(QString::fromStdString(m_name))
                       .arg(page)
                       .arg(count));
    // Rounded to the nearest whole percent: a zoom of 0.8333 reads 83%.
    m_status->setText(QStringLiteral("Page %1 of %2    %3%")
                          .arg(page)
                          .arg(count)
                          .arg(std::lround(m_view->zoom() * 100)));
}

// A maximised or full screen size is not remembered, as the next window would open as a normal one
// of nearly the screen's size.
void ReportViewer::closeEvent(QCloseEvent *event) {
    if (!(windowState() & (Qt::WindowFullScreen | Qt::WindowMaximized)))
        ViewerSettings::rememberSize(size());
    QMainWindow::closeEvent(event);
}

// QSaveFile writes to a temporary file and replaces `path` only in commit(). If writePdf() throws,
// the file is dropped uncommitted and an existing PDF stays as it was. The pages follow m_options,
// so they have the character set now shown.
void ReportViewer::writePdfTo(const QString &path) const {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw EFOpenError("Cannot create file " + path.toStdString() + ": " +
                          file.errorString().toStdString());
    pages::writePdf(m_bytes, m_options, file);
    // Also reports earlier write errors, such as a full disk: QSaveFile remembers them and then
    // refuses to commit.
    if (!file.commit())
        throw EFOpenError("Cannot write file " + path.toStdString() + ": " +
                          file.errorString().toStdString());
}

void ReportViewer::saveAsPdf() {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Only the last suffix is replaced: sales.north.txt suggests sales.north.pdf.
    const QString suggested =
        folder + '/' + QFileInfo(QString::fromStdString(m_name)).completeBaseName() + ".pdf";
    QString path = QFileDialog::getSaveFileName(this, QString::fromUtf8("Save as PDF"), suggested,
                                                QStringLiteral("PDF (*.pdf)"));
    if (path.isEmpty())
        return;
    // A name typed as "total" becomes total.pdf; one with a suffix of its own, such as total.txt,
    // is kept.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".pdf");
    // Called from a menu action, so a failure is shown here rather than thrown through Qt's event
    // loop.
    try {
        writePdfTo(path);
    } catch (const std::exception &e) {
        Application::showException(e);
    }
}

// Hands on the path alone: the copies are made from the file as it stands at that moment, and the
// character set chosen in this window is not passed along.
void ReportViewer::print() {
    try {
        ReportPrinter::print(this, m_path);
    } catch (const std::exception &e) {
        Application::showException(e);
    }
}

} // namespace quorin
