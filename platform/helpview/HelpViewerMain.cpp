// orbelle-help <file>[::/<page>]: shows a page of a help file of the suite, in place of the
// system's HTML Help viewer. Starting it ends the viewer that was running for the user; a viewer
// asked to end (SIGTERM, SIGINT, SIGHUP) closes its window and exits with 0.

#include "platform/helpview/HelpFile.h"
#include "platform/helpview/HelpWindow.h"
#include "platform/win/WinHelpViewer.h"

#include <QApplication>
#include <QSocketNotifier>

#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>

namespace {

int& SignalWriteEnd()
{
    static int fd = -1;
    return fd;
}

void OnEndSignal(int)
{
    char byte = 1;
    (void)!write(SignalWriteEnd(), &byte, 1);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: orbelle-help <file>[::/<page>]\n");
        return 2;
    }
    Platform::ClaimHelpViewer();

    QApplication app(argc, argv);
    int pipeEnds[2];
    if (pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) == 0) {
        SignalWriteEnd() = pipeEnds[1];
        struct sigaction action
        {
        };
        action.sa_handler = OnEndSignal;
        sigemptyset(&action.sa_mask);
        for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
            sigaction(signal, &action, nullptr);
        }
        auto* notifier = new QSocketNotifier(pipeEnds[0], QSocketNotifier::Read, &app);
        QObject::connect(notifier, &QSocketNotifier::activated, &app, [] { QApplication::quit(); });
    }

    HelpView::HelpWindow window(HelpView::ParseHelpTarget(argv[1]));
    window.show();
    return app.exec();
}
