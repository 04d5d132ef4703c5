/*
 * Holds the Ukrainian wording of the directories' screens as compile-time constants: list states,
 * row actions, result messages and dialog captions.
 */
#pragma once
// The texts the directories show, in one place.

namespace directories::texts {

inline constexpr const char* kLoading = "Отримання записів...";
inline constexpr const char* kSearch = "Швидкий пошук...";
inline constexpr const char* kAdd = "Додати";
inline constexpr const char* kNothingFound = "Нічого не знайдено";
inline constexpr const char* kNothingFoundHint =
    "Спробуйте змінити пошуковий запит або створіть перший запис.";
inline constexpr const char* kActions = "Дії";
inline constexpr const char* kEdit = "Редагувати";
inline constexpr const char* kDelete = "Видалити";
// Shown in place of an empty value by or_dash and with_unit, so a blank table cell does not look
// like a rendering slip.
inline constexpr const char* kDash = "—";

// Ends in a colon and a space so that the reason can be appended directly. The other failure texts
// below keep the same ending, while the success texts stand alone.
inline constexpr const char* kLoadFailed = "Не вдалося завантажити дані: ";
inline constexpr const char* kUpdated = "Запис оновлено";
inline constexpr const char* kCreated = "Запис створено";
inline constexpr const char* kDeleted = "Запис успішно видалено";
inline constexpr const char* kError = "Помилка: ";
inline constexpr const char* kDeleteError = "Помилка видалення: ";
inline constexpr const char* kSaveError = "Помилка збереження: ";
inline constexpr const char* kNetworkError = "Помилка мережі: ";

inline constexpr const char* kEditTitle = "Редагувати запис";
inline constexpr const char* kNewTitle = "Додати новий запис";
inline constexpr const char* kCancel = "Скасувати";
inline constexpr const char* kSaveRecord = "Зберегти запис";
inline constexpr const char* kClose = "Закрити";

}  // namespace directories::texts
