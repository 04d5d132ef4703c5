#pragma once
// The login screen: user name and password, then, when the server asks, the
// second-factor code.

#include <functional>
#include <string>

#include "ui/core/component.hpp"
#include "ui/core/lifetime.hpp"
#include "ui/frame/server.hpp"

namespace frame {

inline constexpr const char* kLoginRefused = "Невірний логін або пароль.";
inline constexpr std::size_t kCodeLength = 6;

// The digits of `typed`, at most `limit` of them.
std::string digits_only(const std::string& typed, std::size_t limit);

class LoginScreen final : public ui::Component {
 public:
  using Done = std::function<void(const std::string& user_name, const std::string& role)>;

  LoginScreen(Server& server, Done done) : m_server(server), m_done(std::move(done)) {}
  ui::Node view() const override;

  bool second_step() const { return m_second_step; }

 private:
  void submit_credentials();
  void submit_code();
  void back_to_login();
  void restart_login();
  ui::Node field(const char* id, const char* label, const char* type, const char* placeholder,
                 const std::string& value, std::string LoginScreen::*into) const;

  Server& m_server;
  Done m_done;
  std::string m_user;
  std::string m_password;
  std::string m_code;
  std::string m_session_id;
  std::string m_error;
  bool m_second_step = false;
  bool m_submitting = false;
  ui::Handle<LoginScreen> m_self = handle(this);
  ui::Lifetime m_life;
};

}  // namespace frame
