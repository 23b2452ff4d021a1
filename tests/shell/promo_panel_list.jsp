[
 {"posid": 0, "packagename": "com.example.sister.zoo", "iconurl": "http://127.0.0.1:{PORT}/icon1.png"},
 {"posid": 1, "packagename": "com.example.sister.cars", "iconurl": "http://127.0.0.1:{PORT}/icon2.png"},
 {"posid": 2, "packagename": "com.example.sister.paint", "iconurl": "http://127.0.0.1:{PORT}/icon3.png"},
 {"posid": 4, "packagename": "com.example.sister.sea", "iconurl": "http://127.0.0.1:{PORT}/icon4.png"},
 {"posid": 9, "packagename": "com.example.sister.space", "iconurl": "http://127.0.0.1:{PORT}/missing.png"},
 {"posid": 20, "packagename": "com.example.sister.letters", "iconurl": "http://127.0.0.1:{PORT}/icon5.png"},
 {"posid": 23, "packagename": "com.example.sister.count", "iconurl": "http://127.0.0.1:{PORT}/icon6.png"},
 {"posid": 28, "packagename": "com.example.sister.time", "iconurl": "http://127.0.0.1:{PORT}/icon7.png"}
]
