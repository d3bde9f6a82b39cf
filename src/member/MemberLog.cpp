/*
 * Defines the category that the header declares, so its messages can be filtered by name.
 */
#include "member/MemberLog.h"

Q_LOGGING_CATEGORY(lcMember, "varnelle.member")
