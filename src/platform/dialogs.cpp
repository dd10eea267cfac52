#include "platform/dialogs.h"

QString application_title()
{
    return QStringLiteral("发电机测试");
}

QString Dialogs::caption(const QString& title)
{
    return title.isEmpty() ? application_title() : title;
}

static Answer first_answer(Buttons b)
{
    switch (b) {
    case Buttons::Ok:
    case Buttons::OkCancel: return Answer::Ok;
    case Buttons::YesNo: return Answer::Yes;
    case Buttons::RetryCancel: return Answer::Retry;
    case Buttons::AbortRetryIgnore: return Answer::Abort;
    }
    return Answer::Ok;
}

bool Dialogs::has_answer(Buttons b, Answer a)
{
    switch (b) {
    case Buttons::Ok: return a == Answer::Ok;
    case Buttons::OkCancel: return a == Answer::Ok || a == Answer::Cancel;
    case Buttons::YesNo: return a == Answer::Yes || a == Answer::No;
    case Buttons::RetryCancel: return a == Answer::Retry || a == Answer::Cancel;
    case Buttons::AbortRetryIgnore:
        return a == Answer::Abort || a == Answer::Retry || a == Answer::Ignore;
    }
    return false;
}

Answer Dialogs::default_of(Buttons buttons, std::optional<Answer> wish)
{
    return wish && has_answer(buttons, *wish) ? *wish : first_answer(buttons);
}

// ---- ScriptedDialogs -----------------------------------------------------------

std::optional<ScriptedDialogs::Reply> ScriptedDialogs::next()
{
    if (replies_.empty())
        return std::nullopt;
    Reply r = std::move(replies_.front());
    replies_.pop_front();
    return r;
}

std::vector<QString> ScriptedDialogs::messages() const
{
    std::vector<QString> out;
    for (const Shown& s : shown_)
        if (s.kind == Kind::Message)
            out.push_back(s.text);
    return out;
}

Answer ScriptedDialogs::do_message(const QString& text, Buttons buttons, Icon icon,
                                   const QString& title, Answer default_button)
{
    shown_.push_back({Kind::Message, caption(title), text, buttons, icon, {}, default_button, details_});
    if (auto r = next(); r && std::holds_alternative<Answer>(*r))
        return std::get<Answer>(*r);
    return default_button;
}

std::optional<QString> ScriptedDialogs::do_input(const QString& prompt, const QString& title,
                                              const QString& initial)
{
    shown_.push_back({Kind::Input, caption(title), prompt, Buttons::OkCancel, Icon::None, initial});
    if (auto r = next(); r && std::holds_alternative<QString>(*r))
        return std::get<QString>(*r);
    return std::nullopt;
}

QString ScriptedDialogs::open_file(const QString& title, const QString& dir, const QString& filter)
{
    shown_.push_back({Kind::OpenFile, caption(title), dir, Buttons::OkCancel, Icon::None, filter});
    if (auto r = next(); r && std::holds_alternative<QString>(*r))
        return std::get<QString>(*r);
    return {};
}

QString ScriptedDialogs::save_file(const QString& title, const QString& dir, const QString& filter)
{
    shown_.push_back({Kind::SaveFile, caption(title), dir, Buttons::OkCancel, Icon::None, filter});
    if (auto r = next(); r && std::holds_alternative<QString>(*r))
        return std::get<QString>(*r);
    return {};
}

bool ScriptedDialogs::print_setup(QPrinter&)
{
    shown_.push_back({Kind::Print, application_title(), {}, Buttons::OkCancel, Icon::None, {}});
    if (auto r = next(); r && std::holds_alternative<bool>(*r))
        return std::get<bool>(*r);
    return false;
}

bool ScriptedDialogs::page_setup(wb::PageSetup&)
{
    shown_.push_back({Kind::PageSetup, application_title(), {}, Buttons::OkCancel, Icon::None, {}});
    if (auto r = next(); r && std::holds_alternative<bool>(*r))
        return std::get<bool>(*r);
    return false;
}
