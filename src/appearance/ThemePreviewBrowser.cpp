/*
 * Shows a theme preview page in a stacked panel that starts with a plain label and gets its web
 * view when the first file is shown. PrepareWebEngine sets a flag that Supported reads, so
 * ShowFile does nothing until it has run. The remembered location decides between loading a file
 * and reloading it.
 */
#include "appearance/ThemePreviewBrowser.h"

#include <QCoreApplication>
#include <QLabel>
#include <QStackedLayout>
#include <QUrl>

#ifdef BRIMVALE_HAVE_WEBENGINE
#include <QWebEngineHistory>
#include <QWebEngineView>

#include <unistd.h>
#endif

namespace brimvale::appearance
{

namespace
{

bool webEnginePrepared = false;

} // namespace

void PrepareWebEngine()
{
#ifdef BRIMVALE_HAVE_WEBENGINE
    // Qt reads this attribute while the application object is being constructed, so it is set only
    // while there is none.
    if (!QCoreApplication::instance())
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // A value already given in the environment is kept.
    if (geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    webEnginePrepared = true;
#endif
}

ThemePreviewBrowser::ThemePreviewBrowser(QWidget* parent)
    : QWidget(parent), m_stack(new QStackedLayout(this)), m_none(new QLabel)
{
    setObjectName("ThemePreviewBrowser");
    m_none->setObjectName("lbNoBrowser");
    m_none->setAlignment(Qt::AlignCenter);
    m_none->setWordWrap(true);
    // The panel takes the room the settings leave; it asks for none of its own.
    m_none->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    m_none->setText(Supported() ? QString() : tr("Internet Explorer not installed"));
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_stack->addWidget(m_none);
}

ThemePreviewBrowser::~ThemePreviewBrowser() = default;

bool ThemePreviewBrowser::Supported()
{
#ifdef BRIMVALE_HAVE_WEBENGINE
    return webEnginePrepared;
#else
    return false;
#endif
}

void ThemePreviewBrowser::ShowFile(const QString& file)
{
#ifdef BRIMVALE_HAVE_WEBENGINE
    if (!Supported())
        return;
    // The cast holds because m_view is only ever assigned below, from a QWebEngineView.
    auto* view = static_cast<QWebEngineView*>(m_view);
    if (!view) {
        view = new QWebEngineView;
        view->setObjectName("wbPreview");
        view->setContextMenuPolicy(Qt::NoContextMenu);
        view->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
        connect(view, &QWebEngineView::loadFinished, this, &ThemePreviewBrowser::LoadFinished);
        m_stack->addWidget(view);
        m_stack->setCurrentWidget(view);
        m_view = view;
    }
    // A page rewritten under the same path needs a reload past the cache, or its old contents
    // could be shown again.
    if (m_location == file) {
        view->triggerPageAction(QWebEnginePage::ReloadAndBypassCache);
        return;
    }
    m_location = file;
    view->load(QUrl::fromLocalFile(file));
#else
    Q_UNUSED(file);
#endif
}

} // namespace brimvale::appearance
