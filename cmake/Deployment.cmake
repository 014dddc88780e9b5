# Deployment values: every host name the program talks to.
# The default deployment points all of them at the local demo site (demo/),
# so the program works with no network. A release build overrides them with
# -D: ORVYN_HOST_CLIENT, ORVYN_HOST_SMS, ORVYN_HOST_LOGIN, ORVYN_HOST_STAT and
# the ten service hosts ORVYN_HOST_NOLLO ... ORVYN_HOST_SHOPPING below, e.g.
#   cmake -DORVYN_HOST_CLIENT=client.example.com -DORVYN_HOST_LOGIN=login.example.com ...
# In a fresh build tree, ORVYN_DEMO_HOST moves every host but the statistics
# server at once.
set(ORVYN_DEMO_HOST "127.0.0.1:18080" CACHE STRING "Host of the local demo site")

# The portal's ten service hosts.
set(ORVYN_HOST_NOLLO    "${ORVYN_DEMO_HOST}" CACHE STRING "Nollo service host")
set(ORVYN_HOST_CARTOON  "${ORVYN_DEMO_HOST}" CACHE STRING "Comics host")
set(ORVYN_HOST_GAME     "${ORVYN_DEMO_HOST}" CACHE STRING "Games host")
set(ORVYN_HOST_MONEY    "${ORVYN_DEMO_HOST}" CACHE STRING "Finance host")
set(ORVYN_HOST_MAIL     "${ORVYN_DEMO_HOST}" CACHE STRING "Mail host")
set(ORVYN_HOST_MOVIE    "${ORVYN_DEMO_HOST}" CACHE STRING "Movie host")
set(ORVYN_HOST_MUSIC    "${ORVYN_DEMO_HOST}" CACHE STRING "Music host")
set(ORVYN_HOST_PDS      "${ORVYN_DEMO_HOST}" CACHE STRING "Download-archive host")
set(ORVYN_HOST_ZIMBA    "${ORVYN_DEMO_HOST}" CACHE STRING "Zimba service host")
set(ORVYN_HOST_SHOPPING "${ORVYN_DEMO_HOST}" CACHE STRING "Shopping host")
# The portal's login host (sign-up, logout, single sign-on gateway).
set(ORVYN_HOST_LOGIN    "${ORVYN_DEMO_HOST}" CACHE STRING "Portal login host")
# The portal's text-message service host (FAQ, service zone, phone colour, Q&A).
set(ORVYN_HOST_SMS      "${ORVYN_DEMO_HOST}" CACHE STRING "Text-message service host")
# The client's own service host: the web application the main window shows.
set(ORVYN_HOST_CLIENT   "${ORVYN_DEMO_HOST}" CACHE STRING "Client service host")
# The statistics server (host, optionally host:port).
set(ORVYN_HOST_STAT     "127.0.0.1:18081" CACHE STRING "Statistics server host")

configure_file(${CMAKE_CURRENT_LIST_DIR}/Deployment.h.in
               ${CMAKE_BINARY_DIR}/generated/Deployment.h @ONLY)
