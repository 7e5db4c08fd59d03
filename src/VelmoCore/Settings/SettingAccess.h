#pragma once

#include "Settings/AppSettings.h"

namespace velmo::core {

// One preference of AppSettings as its getter, setter and change signal, so that code binding a
// control to a preference names it once, as `setting::<property>`.
template <typename T> struct SettingAccess {
    using Value = T;

    AppSettings::Argument<T> (AppSettings::*get)() const;
    void (AppSettings::*set)(AppSettings::Argument<T>);
    void (AppSettings::*changed)(const T&);
};

namespace setting {
#define VELMO_SETTING(Type, name, setter, key, defaultValue, limit)                                          \
    inline constexpr SettingAccess<Type> name{&AppSettings::name, &AppSettings::setter,                      \
                                              &AppSettings::name##Changed};
#include "Settings/AppSettingsProperties.inc"
#undef VELMO_SETTING
} // namespace setting

} // namespace velmo::core
