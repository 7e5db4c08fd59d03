#pragma once

#include <QString>

namespace velmo::app {

// The fictitious people and companies of the demo data.
class DemoData {
public:
    DemoData() = delete;

    static inline const QString hiringCompany = QStringLiteral("Corvane Systems");
    static inline const QString meetingCompany = QStringLiteral("Halden Logistics");
    static inline const QString salesCompany = QStringLiteral("Brightmoor Foods");
    static inline const QString interviewerName = QStringLiteral("Maren");
    static inline const QString personEmail = QStringLiteral("alex.morgan@example.com");
};

} // namespace velmo::app
