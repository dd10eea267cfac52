// Build-time maker of the factory files that are not plain copies of data/.
//   mkfactory db <path>   the empty database with its tables and settings row
#include "platform/database.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 3 && args[1] == QLatin1String("db")) {
        QString error;
        if (!Database::create(args[2], &error)) {
            std::fprintf(stderr, "mkfactory: %s\n", qPrintable(error));
            return 1;
        }
        return 0;
    }
    std::fputs("usage: mkfactory db <path>\n", stderr);
    return 2;
}
