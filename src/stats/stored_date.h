#pragma once

#include <string>
#include <string_view>

// The stored date MMDDYYYY and time HHMM read as calendar values, the board's years, and dates
// as text. The readers run once per record, so they are inline and build no text.

namespace vintrel {

// Year 0 to 9999, month 1 to 12, day within its month (leap years as the Gregorian calendar
// counts them, also before 1582).
struct CalendarDate {
  int year;
  int month;
  int day;
};

inline int DigitValue(char c) {
  unsigned value = static_cast<unsigned>(static_cast<unsigned char>(c)) - '0';
  return value <= 9 ? static_cast<int>(value) : -1;
}

// Two characters as a number 0 to 99, or -1 when either is no digit.
inline int TwoDigits(const char* text) {
  int high = DigitValue(text[0]);
  int low = DigitValue(text[1]);
  return high < 0 || low < 0 ? -1 : high * 10 + low;
}

inline int DaysInMonth(int year, int month) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

// The stored 8 bytes as a date; false when they are not a valid MMDDYYYY date.
inline bool ParseStoredDate(std::string_view stored, CalendarDate& date) {
  if (stored.size() != 8) return false;
  int month = TwoDigits(stored.data());
  int day = TwoDigits(stored.data() + 2);
  int century = TwoDigits(stored.data() + 4);
  int years = TwoDigits(stored.data() + 6);
  if (month < 1 || month > 12 || day < 1 || century < 0 || years < 0) return false;
  int year = century * 100 + years;
  if (day > DaysInMonth(year, month)) return false;
  date = {year, month, day};
  return true;
}

// A date as one number that orders as the calendar does: YYYYMMDD.
inline int DateOrder(const CalendarDate& date) {
  return date.year * 10000 + date.month * 100 + date.day;
}

// Days from 03-01 of year -400, counting March as the first month so that the leap day falls
// at a year's end; the shift keeps January and February of year 0 from a negative year.
inline long DayNumber(const CalendarDate& date) {
  int year = (date.month <= 2 ? date.year - 1 : date.year) + 400;
  int month = date.month <= 2 ? date.month + 9 : date.month - 3;
  return 365L * year + year / 4 - year / 100 + year / 400 + (153 * month + 2) / 5 + date.day - 1;
}

// The day of the week of a date, 0 for Monday to 6 for Sunday (the proleptic Gregorian calendar,
// as the dates are read). Day 0 of DayNumber was a Wednesday.
inline int Weekday(const CalendarDate& date) {
  return static_cast<int>((DayNumber(date) + 2) % 7);
}

// The minute of the day (0 to 1439) of a stored HHMM time, or -1 when it is no time of day 00:00
// to 23:59.
inline int StoredMinute(std::string_view stored) {
  if (stored.size() != 4) return -1;
  int hour = TwoDigits(stored.data());
  int minute = TwoDigits(stored.data() + 2);
  return hour < 0 || hour > 23 || minute < 0 || minute > 59 ? -1 : hour * 60 + minute;
}

// Its hour, or -1.
inline int StoredHour(std::string_view stored) {
  int minute = StoredMinute(stored);
  return minute < 0 ? -1 : minute / 60;
}

// The board's years: a valid date outside them (a year 0000 or 9999 a broken log line left) is
// counted as such, and no chart or table of years spans it.
inline constexpr int kFirstBoardYear = 1980;
// The last of them: the current year (VINTREL_TODAY's when it is set) plus one.
int LastBoardYear();

// A DateOrder as MM-DD-YYYY and as YYYY-MM-DD.
std::string BoardDateText(int order);
std::string IsoDateText(int order);

// A date typed as the board writes them, MM-DD-YYYY; false for anything else.
bool ParseDateArgument(std::string_view text, CalendarDate& date);

}  // namespace vintrel
