<?xml version="1.0" encoding="ISO-8859-1"?>
<!DOCTYPE map [<!ENTITY a "aaaa">]><map><node TEXT="&a;"/></map>