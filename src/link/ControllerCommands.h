#pragma once

#include <QByteArray>

// Everything the utility sends the controller, and the replies it relies on.
namespace zcv::commands {

// Line commands at 9600 baud; the command exchange appends the terminating CR.
inline constexpr char Identify[] = "*3";   // reply: identification line, or "?10"
inline constexpr char SendMixLog[] = "*4"; // reply: the whole mix log, CR-ended lines
QByteArray readRecipeParameter(int recipe, int parameter); // "# R r p"
QByteArray readSystemParameter(int parameter);             // "# R 0 p"
QByteArray writeRecipeParameter(int recipe, int parameter, const QByteArray& value);
// System writes carry a CR of their own, so the line goes out ending in two CRs.
QByteArray writeSystemParameter(int parameter, const QByteArray& value);

// Replies of the line commands, compared as whole lines.
inline constexpr char ReplyBusy[] = "?10";        // refused for the moment, or a read error
inline constexpr char ReplyNoRecipe[] = "?11";    // no such recipe: the recipes end here
inline constexpr char ReplyNoParameter[] = "?12"; // no further parameter
inline constexpr char ReplyWritten[] = "!";       // a write was accepted

// Flash commands at 19200 baud, each the data of one packet with address 1 and code 1.
inline constexpr char FlashHello[] = "P?";  // reply "Hello"
inline constexpr char FlashType[] = "Pt?";  // reply "S"
inline constexpr char FlashErase[] = "Pe";  // reply "01"
inline constexpr char FlashUpdate[] = "Pu"; // no reply packet at all
QByteArray flashWriteRecord(int recordNumber, const QByteArray& record128); // "Pw00000," + bytes

inline constexpr char FlashHelloReply[] = "Hello";
inline constexpr char FlashTypeReply[] = "S";
inline constexpr char FlashEraseReply[] = "01";
inline constexpr char FlashWriteReply[] = "0001, 0001";

inline constexpr int FlashAddress = 1;
inline constexpr int FlashCode = 1;

} // namespace zcv::commands
