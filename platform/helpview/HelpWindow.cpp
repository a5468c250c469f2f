#include "platform/helpview/HelpWindow.h"

#include <QAction>
#include <QDesktopServices>
#include <QStyle>
#include <QTextBrowser>
#include <QToolBar>
#include <QUrl>

namespace HelpView {

namespace {

// Pages are addressed as help:/<name>, so relative links between them resolve as paths do.
constexpr char kScheme[] = "help";

QUrl PageUrl(const std::string& page, const std::string& fragment)
{
    QUrl url;
    url.setScheme(kScheme);
    url.setPath("/" + QString::fromStdString(page));
    if (!fragment.empty()) {
        url.setFragment(QString::fromStdString(fragment));
    }
    return url;
}

QString Escaped(const std::string& text)
{
    return QString::fromStdString(text).toHtmlEscaped();
}

class HelpBrowser : public QTextBrowser
{
public:
    HelpBrowser(const HelpFile& file, bool loaded, const std::string& fileName, QWidget* parent)
        : QTextBrowser(parent), file_(file), loaded_(loaded), fileName_(fileName)
    {
    }

    QVariant loadResource(int type, const QUrl& name) override
    {
        if (name.scheme() != kScheme) {
            return {};
        }
        std::string page = name.path().toStdString();
        if (!loaded_) {
            return QString("<html><head><title>Cannot open the help file</title></head><body>"
                           "<h1>Cannot open the help file</h1><p>%1 is missing or is not a help file.</p>"
                           "</body></html>")
                .arg(Escaped(fileName_));
        }
        const std::string* text = file_.Page(page);
        if (!text) {
            if (type != QTextDocument::HtmlResource) {
                return {};
            }
            return QString("<html><head><title>Page not found</title></head><body>"
                           "<h1>Page not found</h1><p>The page %1 is not in this help file.</p>"
                           "<p><a href=\"help:/%2\">Contents</a></p></body></html>")
                .arg(Escaped(page), Escaped(file_.StartPage()));
        }
        if (type == QTextDocument::HtmlResource) {
            return QString::fromUtf8(text->data(), static_cast<qsizetype>(text->size()));
        }
        return QByteArray(text->data(), static_cast<qsizetype>(text->size()));
    }

private:
    const HelpFile& file_;
    bool loaded_;
    std::string fileName_;
};

} // namespace

HelpWindow::HelpWindow(const HelpTarget& target) : fileName_(target.file)
{
    loaded_ = file_.Load(target.file);
    auto* browser = new HelpBrowser(file_, loaded_, fileName_, this);
    browser_ = browser;
    browser_->setOpenLinks(false);
    setCentralWidget(browser_);

    QToolBar* tools = addToolBar("Navigation");
    tools->setMovable(false);
    tools->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    QAction* back = tools->addAction(style()->standardIcon(QStyle::SP_ArrowBack), "Back");
    QAction* forward = tools->addAction(style()->standardIcon(QStyle::SP_ArrowForward), "Forward");
    QAction* contents = tools->addAction(style()->standardIcon(QStyle::SP_DirHomeIcon), "Contents");
    back->setEnabled(false);
    forward->setEnabled(false);
    connect(back, &QAction::triggered, browser_, &QTextBrowser::backward);
    connect(forward, &QAction::triggered, browser_, &QTextBrowser::forward);
    connect(contents, &QAction::triggered, this, [this] { Show(file_.StartPage(), std::string()); });
    connect(browser_, &QTextBrowser::backwardAvailable, back, &QAction::setEnabled);
    connect(browser_, &QTextBrowser::forwardAvailable, forward, &QAction::setEnabled);
    connect(browser_, &QTextBrowser::sourceChanged, this, [this] { UpdateTitle(); });
    connect(browser_, &QTextBrowser::anchorClicked, this, [this](const QUrl& link) {
        if (link.scheme() == kScheme) {
            browser_->setSource(link, QTextDocument::HtmlResource);
        } else if (link.scheme().compare("mk", Qt::CaseInsensitive) == 0) {
            // A help link naming a page of this file.
            HelpTarget other = ParseHelpTarget(link.toString().toStdString());
            Show(other.page.empty() ? file_.StartPage() : other.page, other.fragment);
        } else if (link.scheme() == "http" || link.scheme() == "https" || link.scheme() == "mailto") {
            QDesktopServices::openUrl(link);
        }
    });

    resize(720, 540);
    Show(target.page.empty() ? file_.StartPage() : target.page, target.fragment);
}

std::string HelpWindow::CurrentPage() const
{
    std::string page = browser_->source().path().toStdString();
    while (!page.empty() && page.front() == '/') {
        page.erase(0, 1);
    }
    return loaded_ && file_.Page(page) ? page : std::string();
}

void HelpWindow::Show(const std::string& page, const std::string& fragment)
{
    browser_->setSource(PageUrl(page.empty() ? "index.htm" : page, fragment), QTextDocument::HtmlResource);
    UpdateTitle();
}

void HelpWindow::UpdateTitle()
{
    QString page = browser_->documentTitle();
    QString help = loaded_ ? QString::fromStdString(file_.Title()) : QString("Help");
    setWindowTitle(page.isEmpty() || page == help ? help : page + " - " + help);
}

} // namespace HelpView
