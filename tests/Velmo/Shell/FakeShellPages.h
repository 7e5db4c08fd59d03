/*
 * Lets shell tests see which page the shell asked for without building real screens. The factory
 * methods pass a name to one shared helper, which appends it to a public log and returns a label
 * with that name as text and object name.
 */
#pragma once

#include "Screens/Shell/ShellPages.h"

#include <QLabel>
#include <QStringList>

namespace velmo::test {

// Pages that are labels naming what was asked for ("review s1", "sessions", …), noting each build.
class FakeShellPages final : public app::ShellPages {
public:
    QWidget* signIn(app::AccountModel&) override { return page(QStringLiteral("sign-in")); }
    QWidget* connect(const core::Session& session) override {
        return page(QStringLiteral("connect ") + session.id);
    }
    QWidget* review(const core::Session& session) override {
        return page(QStringLiteral("review ") + session.id);
    }
    QWidget* sessions() override { return page(QStringLiteral("sessions")); }
    QWidget* editor() override { return page(QStringLiteral("editor")); }
    QWidget* backgrounds() override { return page(QStringLiteral("backgrounds")); }
    QWidget* settings() override { return page(QStringLiteral("settings")); }

    QStringList built;

private:
    // The label is created without a parent, so the caller has to take ownership of it. A repeated
    // request is logged again and gets a new label.
    QWidget* page(const QString& name) {
        built.push_back(name);
        auto* label = new QLabel(name);
        label->setObjectName(name);
        return label;
    }
};

} // namespace velmo::test
