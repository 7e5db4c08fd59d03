#include "Settings/EngineChoice.h"

using namespace Qt::StringLiterals;

namespace velmo::core {

QString title(EngineChoice engine) {
    switch (engine) {
    case EngineChoice::onDevice:
        return u"On-device model"_s;
    case EngineChoice::server:
        return u"Model server (Ollama, LM Studio, …)"_s;
    case EngineChoice::cloud:
        return u"TalkZaffo AI"_s;
    }
    Q_UNREACHABLE();
}

bool sendsDataOffDevice(EngineChoice engine) {
    return engine == EngineChoice::cloud;
}

} // namespace velmo::core
