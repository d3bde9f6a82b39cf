#!/usr/bin/env python3
"""Reads an iCalendar file with the icalendar package and prints its events as JSON.

Used by the calendar tests as a parser independent of the program's writer.
"""
import json
import sys

from icalendar import Calendar


def main():
    with open(sys.argv[1], "rb") as f:
        cal = Calendar.from_ical(f.read())
    events = []
    for comp in cal.walk("VEVENT"):
        start = comp.decoded("DTSTART")
        end = comp.decoded("DTEND")
        events.append({
            "uid": str(comp.get("UID")),
            "summary": str(comp.get("SUMMARY")),
            "location": str(comp.get("LOCATION", "")),
            "url": str(comp.get("URL", "")),
            "dtstart": start.isoformat(),
            "dtend": end.isoformat(),
            "allday": not hasattr(start, "hour") and not hasattr(end, "hour"),
        })
    json.dump({"version": str(cal.get("VERSION")), "events": events}, sys.stdout, ensure_ascii=False)


if __name__ == "__main__":
    main()
