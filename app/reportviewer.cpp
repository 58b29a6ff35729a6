#include "reportviewer.h"

#include "app/pageview.h"
#include "platform/fs/inputfile.h"
#include "platform/pages/pdfexport.h"
#include "platform/rtl/exceptions.h"
#include "platform/widgets/application.h"

#include <QAction>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QSaveFile>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardPaths>
#include <QStatusBar>
#include <QToolBar>

#include <algorithm>
#include <cmath>
#include <limits>

namespace quorin {

namespace {

constexpr double ZoomStep = 1.25;

std::string readReport(const std::string &path) {
    fs::InputFile file = fs::InputFile::openShared(path);
    std::optional<std::string> bytes = file.readAll(std::numeric_limits<std::size_t>::max());
    file.close();
    return bytes ? std::move(*bytes) : std::string();
}

QAction *addCommand(QMainWindow &window, QToolBar *toolbar, const QString &text,
                    const QList<QKeySequence> &keys) {
    auto *action = new QAction(text, &window);
    action->setShortcuts(keys);
    action->setShortcutContext(Qt::WindowShortcut);
    window.addAction(action);
    if (toolbar)
        toolbar->addAction(action);
    return action;
}

} // namespace

ReportViewer::ReportViewer(const std::string &path, const pages::RenderOptions &options)
    : m_name(QFileInfo(QString::fromStdString(path)).fileName().toStdString()),
      m_bytes(readReport(path)), m_options(options),
      m_document(std::make_unique<pages::ReportDocument>(m_bytes, m_options)) {
    setObjectName("ReportViewer");
    setWindowTitle(QString::fromStdString(m_name));

    m_scroll = new QScrollArea(this);
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_view = new PageView(*m_document);
    m_scroll->setWidget(m_view);
    setCentralWidget(m_scroll);
    m_scroll->viewport()->installEventFilter(this);

    auto *toolbar = addToolBar(QStringLiteral("Report"));
    toolbar->setMovable(false);
    toolbar->setContextMenuPolicy(Qt::PreventContextMenu);
    toolbar->toggleViewAction()->setEnabled(false);
    connect(addCommand(*this, toolbar, QString::fromUtf8("Save as PDF…"), {QKeySequence::Save}),
            &QAction::triggered, this, &ReportViewer::saveAsPdf);
    toolbar->addSeparator();
    connect(addCommand(*this, toolbar, QStringLiteral("Zoom out"),
                       {QKeySequence(Qt::CTRL | Qt::Key_Minus)}),
            &QAction::triggered, this, [this] { zoomBy(1 / ZoomStep); });
    connect(
        addCommand(*this, toolbar, QStringLiteral("Zoom in"),
                   {QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)}),
        &QAction::triggered, this, [this] { zoomBy(ZoomStep); });
    connect(addCommand(*this, toolbar, QStringLiteral("Fit width"),
                       {QKeySequence(Qt::CTRL | Qt::Key_0)}),
            &QAction::triggered, this, &ReportViewer::fitWidth);
    connect(
        addCommand(*this, nullptr, QStringLiteral("Next page"), {QKeySequence(Qt::Key_PageDown)}),
        &QAction::triggered, this, [this] { showPage(currentPage() + 1); });
    connect(
        addCommand(*this, nullptr, QStringLiteral("Previous page"), {QKeySequence(Qt::Key_PageUp)}),
        &QAction::triggered, this, [this] { showPage(currentPage() - 1); });
    connect(addCommand(*this, nullptr, QStringLiteral("First page"), {QKeySequence(Qt::Key_Home)}),
            &QAction::triggered, this, [this] { showPage(0); });
    connect(addCommand(*this, nullptr, QStringLiteral("Last page"), {QKeySequence(Qt::Key_End)}),
            &QAction::triggered, this, [this] { showPage(m_document->pageCount() - 1); });
    connect(addCommand(*this, nullptr, QStringLiteral("Close"), {QKeySequence(Qt::Key_Escape)}),
            &QAction::triggered, this, &QWidget::close);

    m_status = new QLabel(this);
    statusBar()->addWidget(m_status);
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this,
            [this] { updateStatus(); });

    // A page at about its printed size, as tall as the screen allows.
    const QScreen *screen = QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    resize(std::min(available.width(), 760), std::max(300, available.height() * 9 / 10));
    setAttribute(Qt::WA_DeleteOnClose, false);
    updateStatus();
}

ReportViewer::~ReportViewer() = default;

int ReportViewer::currentPage() const {
    return m_view->pageAt(m_scroll->verticalScrollBar()->value());
}

void ReportViewer::showPage(int index) {
    index = std::clamp(index, 0, std::max(0, m_document->pageCount() - 1));
    m_scroll->verticalScrollBar()->setValue(m_view->sheetTop(index) - PageView::Gap / 2);
    updateStatus();
}

void ReportViewer::applyZoom(double zoom) {
    // The page at the top stays at the top.
    const int page = currentPage();
    m_view->setZoom(zoom);
    showPage(page);
}

void ReportViewer::zoomBy(double factor) {
    m_fitWidth = false;
    applyZoom(m_view->zoom() * factor);
}

void ReportViewer::fitWidth() {
    m_fitWidth = true;
    applyZoom(m_view->zoomToFit(m_scroll->viewport()->width()));
}

bool ReportViewer::eventFilter(QObject *watched, QEvent *event) {
    // The page follows the width of the area that shows it.
    if (watched == m_scroll->viewport() && event->type() == QEvent::Resize && m_fitWidth)
        fitWidth();
    return QMainWindow::eventFilter(watched, event);
}

void ReportViewer::updateStatus() {
    m_status->setText(QStringLiteral("Page %1 of %2    %3%")
                          .arg(currentPage() + 1)
                          .arg(m_document->pageCount())
                          .arg(std::lround(m_view->zoom() * 100)));
}

void ReportViewer::writePdfTo(const QString &path) const {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw EFOpenError("Cannot create file " + path.toStdString() + ": " +
                          file.errorString().toStdString());
    pages::writePdf(m_bytes, m_options, file);
    if (!file.commit())
        throw EFOpenError("Cannot write file " + path.toStdString() + ": " +
                          file.errorString().toStdString());
}

void ReportViewer::saveAsPdf() {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString suggested =
        folder + '/' + QFileInfo(QString::fromStdString(m_name)).completeBaseName() + ".pdf";
    QString path = QFileDialog::getSaveFileName(this, QString::fromUtf8("Save as PDF"), suggested,
                                                QStringLiteral("PDF (*.pdf)"));
    if (path.isEmpty())
        return;
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".pdf");
    try {
        writePdfTo(path);
    } catch (const std::exception &e) {
        Application::showException(e);
    }
}

} // namespace quorin
