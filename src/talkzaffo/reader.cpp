// The reader process: parses one document from standard input for the program (see
// DocumentReaderProcess), apart from it.
#include "Services/DocumentReader.h"

#include <QString>

int main(int argc, char** argv) {
    if (argc != 2) {
        return 2;
    }
    return velmo::app::DocumentReader::serve(QString::fromLocal8Bit(argv[1]));
}
