#include "Services/Platform/TesseractTextRecognizer.h"

#include <QRectF>
#include <QStringList>
#include <algorithm>
#include <memory>
#include <tesseract/baseapi.h>
#include <tesseract/ocrclass.h>
#include <tesseract/resultiterator.h>

namespace velmo::app {

namespace {

// Screens are rendered at about 96 dots per inch; without a figure Tesseract guesses and warns.
constexpr int screenResolution = 96;
// Words further apart than this many text heights belong to different pieces of text.
constexpr double columnGap = 2.0;

// Consecutive words of one line of Tesseract's, in image pixels.
struct Piece {
    QStringList words;
    double confidence = 0;
    QRectF box;
};

struct Engine {
    tesseract::TessBaseAPI api;
    bool ready = false;

    Engine() {
        ready = api.Init(nullptr, "eng", tesseract::OEM_LSTM_ONLY) == 0;
        if (ready) {
            api.SetPageSegMode(tesseract::PSM_AUTO);
            api.SetVariable("debug_file", "/dev/null");
        }
    }
    ~Engine() { api.End(); }
};

Engine& engineOfThisThread() {
    thread_local Engine engine;
    return engine;
}

// Dark text on a light ground, in grey: Tesseract reads that best, and grey is about 40 % faster
// than colour.
QImage prepared(const QImage& image) {
    QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    qint64 sum = 0;
    for (int y = 0; y < grey.height(); ++y) {
        const uchar* row = grey.constScanLine(y);
        for (int x = 0; x < grey.width(); ++x) {
            sum += row[x];
        }
    }
    if (sum < qint64(grey.width()) * grey.height() * 128) {
        grey.invertPixels();
    }
    return grey;
}

} // namespace

std::vector<RecognizedLine> TesseractTextRecognizer::lines(const QImage& image,
                                                           const std::atomic<bool>* cancelled) {
    std::vector<RecognizedLine> found;
    if (image.isNull() || image.width() < 1 || image.height() < 1) {
        return found;
    }
    Engine& engine = engineOfThisThread();
    if (!engine.ready) {
        return found;
    }
    const QImage grey = prepared(image);
    const double width = grey.width();
    const double height = grey.height();
    engine.api.SetImage(grey.constBits(), grey.width(), grey.height(), 1, int(grey.bytesPerLine()));
    engine.api.SetSourceResolution(screenResolution);
    tesseract::ETEXT_DESC monitor;
    monitor.cancel = [](void* flag, int) {
        return flag != nullptr && static_cast<const std::atomic<bool>*>(flag)->load();
    };
    monitor.cancel_this = const_cast<std::atomic<bool>*>(cancelled);
    if (engine.api.Recognize(&monitor) != 0) {
        engine.api.Clear();
        return found;
    }
    const std::unique_ptr<tesseract::ResultIterator> it(engine.api.GetIterator());
    if (it) {
        Piece piece;
        const auto flush = [&] {
            if (!piece.words.isEmpty()) {
                found.push_back({piece.words.join(QLatin1Char(' ')),
                                 piece.confidence / piece.words.size() / 100.0,
                                 QRectF(piece.box.left() / width, (height - piece.box.bottom()) / height,
                                        piece.box.width() / width, piece.box.height() / height)});
            }
            piece = {};
        };
        do {
            const std::unique_ptr<char[]> utf8(it->GetUTF8Text(tesseract::RIL_WORD));
            int left = 0;
            int top = 0;
            int right = 0;
            int bottom = 0;
            if (!utf8 || !it->BoundingBox(tesseract::RIL_WORD, &left, &top, &right, &bottom)) {
                continue;
            }
            const QString word = QString::fromUtf8(utf8.get()).trimmed();
            if (word.isEmpty()) {
                continue;
            }
            // A new line of Tesseract's, or a gap far wider than a space: Tesseract runs columns
            // that share a baseline into one line, which the layout must see as separate pieces.
            const QRectF box(left, top, right - left, bottom - top);
            if (it->IsAtBeginningOf(tesseract::RIL_TEXTLINE) ||
                (!piece.words.isEmpty() &&
                 box.left() - piece.box.right() > columnGap * std::max(piece.box.height(), box.height()))) {
                flush();
            }
            piece.words.append(word);
            piece.confidence += it->Confidence(tesseract::RIL_WORD);
            piece.box = piece.box.isNull() ? box : piece.box.united(box);
        } while (it->Next(tesseract::RIL_WORD));
        flush();
    }
    engine.api.Clear();
    return found;
}

} // namespace velmo::app
