// Saves transcript segments without end into the database named on the command line, printing
// each index after its save returned, until it is killed.
#include "CrashSegments.h"
#include "Storage/Database.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

using namespace velmo;

int main(int argc, char** argv) {
    if (argc != 3)
        return 64;
    auto database = core::Database::open(QString::fromLocal8Bit(argv[1]));
    if (!database) {
        std::fprintf(stderr, "%s\n", qPrintable(database.error().description()));
        return 1;
    }
    core::Session session{};
    session.id = test::crash::sessionID();
    session.kind = core::SessionKind::meeting;
    session.createdAt = 1700000000.0;
    if (auto saved = (*database)->saveSession(session); !saved) {
        std::fprintf(stderr, "%s\n", qPrintable(saved.error().description()));
        return 1;
    }
    for (int index = std::atoi(argv[2]);; ++index) {
        if (auto saved = (*database)->saveSegment(test::crash::segment(index)); !saved) {
            std::fprintf(stderr, "%s\n", qPrintable(saved.error().description()));
            return 1;
        }
        const std::string line = std::to_string(index) + "\n";
        if (::write(STDOUT_FILENO, line.data(), line.size()) != static_cast<ssize_t>(line.size()))
            return 1;
    }
}
