// vtsdump FILE...: prints what .vts workbook files hold.
#include "vtsdump/vtsdump.h"

#include <QCoreApplication>
#include <cstdio>

// Loads each path into a fresh Workbook and prints its dump to stdout. A failed load is reported
// on stderr and the loop goes on, so the exit code is 1 if one file failed. No arguments gives 2,
// and help, recognised only as first argument, gives 0.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.isEmpty() || args[0] == "-h" || args[0] == "--help") {
        std::fprintf(args.isEmpty() ? stderr : stdout, "usage: vtsdump FILE.vts...\n");
        return args.isEmpty() ? 2 : 0;
    }
    int rc = 0;
    for (const QString& path : args) {
        Workbook book;
        QString error, details;
        if (!book.load(path, &error, &details)) {
            if (!details.isEmpty()) error += QStringLiteral(" (%1)").arg(details);
            std::fprintf(stderr, "vtsdump: %s\n", error.toUtf8().constData());
            rc = 1;
            continue;
        }
        if (args.size() > 1) std::printf("== %s\n", path.toUtf8().constData());
        std::fputs(vtsdump::dump(book).toUtf8().constData(), stdout);
    }
    return rc;
}
